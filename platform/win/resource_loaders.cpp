// The loaders that turn registered resources into menus, accelerator
// tables, icons, cursors and bitmaps.
#include "platform/win/resource_registry.h"

#include "platform/win/gdi.h"
#include "platform/win/gdi_internal.h"
#include "platform/win/iconfile.h"
#include "platform/win/le_bytes.h"
#include "platform/win/resource_format.h"
#include "platform/win/user.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QStyle>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {


// The top level is depth 0, so 17 levels are accepted. The limit keeps damaged data from driving
// the recursion without end.
constexpr int kMaxMenuDepth = 16;

// Reads one level of a menu template into menu; false on damaged bytes.
bool ReadMenuLevel(pdwin::ByteSpan bytes, std::uint64_t& at, HMENU menu, int depth)
{
    if (depth > kMaxMenuDepth)
        return false;
    while (true) {
        // Each read is checked against the end of the data, so a template that stops before its
        // MF_END item fails. The position is shared with the nested calls and afterwards stands at
        // the item that follows the submenu.
        auto flags = pdwin::ReadU16(bytes, at);
        if (!flags)
            return false;
        at += 2;
        std::uint16_t id = 0;
        if (!(*flags & pdwin::kMenuPopup)) {
            auto v = pdwin::ReadU16(bytes, at);
            if (!v)
                return false;
            id = *v;
            at += 2;
        }
        std::string text;
        while (true) {
            auto c = pdwin::ReadU8(bytes, at);
            if (!c)
                return false;
            ++at;
            if (*c == 0)
                break;
            text += static_cast<char>(*c);
        }
        UINT state = 0;
        if (*flags & pdwin::kMenuGrayed)
            state |= MF_GRAYED;
        if (*flags & pdwin::kMenuInactive)
            state |= MF_DISABLED;
        if (*flags & pdwin::kMenuChecked)
            state |= MF_CHECKED;
        if (*flags & pdwin::kMenuBarBreak)
            state |= MF_MENUBARBREAK;
        if (*flags & pdwin::kMenuBreak)
            state |= MF_MENUBREAK;
        if (*flags & pdwin::kMenuHelp)
            state |= MF_HELP;
        if (*flags & pdwin::kMenuPopup) {
            HMENU popup = CreatePopupMenu();
            if (!popup)
                return false;
            // The popup is filled before it is attached. Until AppendMenu succeeds no menu owns
            // it, so it is destroyed here on failure; once attached it goes with its parent.
            if (!ReadMenuLevel(bytes, at, popup, depth + 1)
                || !AppendMenu(menu, state | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text.c_str())) {
                DestroyMenu(popup);
                return false;
            }
        } else if ((*flags & pdwin::kMenuSeparator) || (id == 0 && text.empty())) {
            // An item with neither id nor text also counts as a separator. Its state flags are
            // dropped.
            if (!AppendMenu(menu, MF_SEPARATOR, 0, nullptr))
                return false;
        } else if (!AppendMenu(menu, state | MF_STRING, id, text.c_str())) {
            return false;
        }
        // These are the flags of the item itself, read before any submenu. On a popup item MF_END
        // therefore closes the level the popup sits in; the submenu is closed by its own last
        // item.
        if (*flags & pdwin::kMenuEnd)
            return true;
    }
}

// Icons and cursors are shared, as on Windows: every load of one name gives
// the same handle, which the program does not destroy.
template <typename Handle>
std::map<std::string, Handle>& SharedHandles()
{
    // There is one map per handle type, so an icon and a cursor of the same name do not collide.
    static std::map<std::string, Handle> handles;
    return handles;
}

// Gives names that mean the same resource one key: "main" with an instance becomes "R:MAIN", and
// the number 12 and the text "#12" both become "R:#12". The prefix keeps a load without an
// instance, which may find a built-in icon, apart from one with an instance.
std::string CacheKey(HINSTANCE instance, LPCSTR name)
{
    std::string key = instance ? "R:" : "N:";
    if (IS_INTRESOURCE(name))
        return key + "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
    std::string text = name;
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key + text;
}

// The built-in icons drawn by the style of the host desktop.
HICON BuiltinIcon(LPCSTR name)
{
    // The style can only be asked once the application object exists.
    if (!IS_INTRESOURCE(name) || !qApp)
        return nullptr;
    QStyle::StandardPixmap kind;
    switch (reinterpret_cast<std::uintptr_t>(name)) {
    case 32512: kind = QStyle::SP_DesktopIcon; break;             // IDI_APPLICATION
    case 32513: kind = QStyle::SP_MessageBoxCritical; break;      // IDI_HAND
    case 32514: kind = QStyle::SP_MessageBoxQuestion; break;      // IDI_QUESTION
    case 32515: kind = QStyle::SP_MessageBoxWarning; break;       // IDI_EXCLAMATION
    case 32516: kind = QStyle::SP_MessageBoxInformation; break;   // IDI_ASTERISK
    default: return nullptr;
    }
    QImage image = QApplication::style()->standardIcon(kind).pixmap(32, 32).toImage();
    if (image.isNull())
        return nullptr;
    // The style may deliver a pixmap of another size, so it is brought to 32 by 32, which puts the
    // point (16, 16) at its centre.
    return PdCreateIconFromArgb(image.scaled(32, 32).convertToFormat(QImage::Format_ARGB32), QPoint(16, 16));
}

} // namespace

HMENU LoadMenuIndirect(const void* menuTemplate, std::size_t size)
{
    if (!menuTemplate)
        return nullptr;
    pdwin::ByteSpan bytes(static_cast<const std::uint8_t*>(menuTemplate), size);
    // A template starts with a version, which must be 0, and the count of extra header bytes. The
    // items begin after both words and those bytes, at offset 4 when the count is 0.
    auto version = pdwin::ReadU16(bytes, 0);
    auto header = pdwin::ReadU16(bytes, 2);
    if (!version || !header || *version != 0)
        return nullptr;
    std::uint64_t at = 4 + static_cast<std::uint64_t>(*header);
    HMENU menu = CreateMenu();
    if (!menu)
        return nullptr;
    // A damaged template gives no menu at all, not the part read so far.
    if (!ReadMenuLevel(bytes, at, menu, 0)) {
        DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}

HMENU LoadMenu(HINSTANCE, LPCSTR name)
{
    auto data = pdwin::FindResourceData(name, RT_MENU);
    if (data.empty())
        return nullptr;
    return LoadMenuIndirect(data.data(), data.size());
}

HACCEL LoadAccelerators(HINSTANCE, LPCSTR name)
{
    auto data = pdwin::FindResourceData(name, RT_ACCELERATOR);
    std::vector<ACCEL> entries;
    // An entry takes 5 bytes: flags at 0, key at 1, command at 3. A resource that is not found
    // gives empty data, so the first read fails and the result is null.
    for (std::uint64_t at = 0;; at += 5) {
        auto flags = pdwin::ReadU8(data, at);
        auto key = pdwin::ReadU16(data, at + 1);
        auto cmd = pdwin::ReadU16(data, at + 3);
        if (!flags || !key || !cmd)
            return nullptr;  // damaged: ran out before the last entry
        // The end mark belongs to the resource layout and is taken off before the flags go into
        // the table.
        entries.push_back({static_cast<BYTE>(*flags & ~pdwin::kAccLast), *key, *cmd});
        if (*flags & pdwin::kAccLast)
            break;
    }
    return CreateAcceleratorTable(entries.data(), static_cast<int>(entries.size()));
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name)
{
    if (!name)
        return nullptr;
    auto& shared = SharedHandles<HICON>();
    std::string key = CacheKey(instance, name);
    if (auto it = shared.find(key); it != shared.end())
        return it->second;
    // Without an instance the built-in icons come first; a name that is not among them is still
    // looked up in the registry.
    HICON icon = instance ? nullptr : BuiltinIcon(name);
    if (!icon) {
        auto data = pdwin::FindResourceData(name, RT_GROUP_ICON);
        if (auto image = pdwin::DecodeBestIconFileImage(data, 32, 32))
            icon = PdCreateIconFromDecoded(*image);
    }
    // Failures are not remembered, so a load can succeed after the resource is registered later.
    if (icon)
        shared[key] = icon;
    return icon;
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name)
{
    if (!name)
        return nullptr;
    // Standard cursors are asked for before the shared map and are not entered in it.
    if (!instance)
        if (HCURSOR standard = PdStandardCursor(name))
            return standard;
    auto& shared = SharedHandles<HCURSOR>();
    std::string key = CacheKey(instance, name);
    if (auto it = shared.find(key); it != shared.end())
        return it->second;
    HCURSOR cursor = nullptr;
    auto data = pdwin::FindResourceData(name, RT_GROUP_CURSOR);
    if (auto image = pdwin::DecodeBestIconFileImage(data, 32, 32))
        cursor = PdCreateCursorFromDecoded(*image);
    if (cursor)
        shared[key] = cursor;
    return cursor;
}

HBITMAP LoadBitmap(HINSTANCE, LPCSTR name)
{
    auto data = pdwin::FindResourceData(name, RT_BITMAP);
    if (data.empty())
        return nullptr;
    // The header and colour table come first and the pixels follow directly, so this size is also
    // the offset of the pixels. With a 40-byte header and 16 colours of 4 bytes that is 104.
    std::size_t infoSize = PdDibInfoSize(data.data(), data.size(), DIB_RGB_COLORS);
    if (infoSize == 0 || infoSize > data.size())
        return nullptr;
    // The screen's device context is needed only while the bitmap is created and is released
    // whether or not that succeeds.
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = PdCreateDIBitmapChecked(screen, data.data(), infoSize, data.data() + infoSize,
                                             data.size() - infoSize, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}
