#include "look/cvbitmap.h"

#include "look/bmpfile.h"
#include "look/gdiobjects.h"
#include "platform/win/files.h"
#include "platform/win/iconfile.h"
#include "platform/win/metrics.h"
#include "platform/win/resources.h"
#include "platform/win/shellapi.h"
#include "platform/win/cursor.h"
#include "platform/win/window.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

HINSTANCE resourceModule = nullptr;

std::string& IconDirectory()
{
    static std::string directory;
    return directory;
}

// The desktop file version from which the record carries the icon number.
constexpr int kIconNumberVersion = 110;

bool FileExists(const char* path)
{
    OFSTRUCT record{};
    return path && *path && OpenFile(path, &record, OF_EXIST) != HFILE_ERROR;
}

const char* LastComponent(const char* path)
{
    const char* slash = std::strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

// The file a picture name stands for: the name itself, else its last
// component in the icon directory; empty when neither exists.
std::string LocatePictureFile(const char* name)
{
    if (FileExists(name))
        return name;
    if (IconDirectory().empty())
        return {};
    const std::string inIconDir = IconDirectory() + LastComponent(name);
    return FileExists(inIconDir.c_str()) ? inIconDir : std::string{};
}

// Picture files larger than this are not pictures of this desktop.
constexpr LONG kMaxPictureBytes = 64L * 1024 * 1024;

HBITMAP BitmapFromImage(const pdwin::DecodedImage& image)
{
    const std::size_t pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.width < 1 || image.height < 1 || image.bgra.size() != pixels * 4)
        return nullptr;
    // 32-bit device rows are blue, green, red, unused: the decoded layout.
    return CreateBitmap(image.width, image.height, 1, 32, image.bgra.data());
}

// The whole file; false when it cannot be read or is too large.
bool ReadPictureFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    const HFILE file = _lopen(path.c_str(), READ);
    if (file == HFILE_ERROR)
        return false;
    const LONG size = _llseek(file, 0, FILE_END);
    bool read = false;
    if (size != HFILE_ERROR && size >= 0 && size <= kMaxPictureBytes && _llseek(file, 0, FILE_BEGIN) == 0) {
        bytes.resize(static_cast<std::size_t>(size));
        read = size == 0 || _lread(file, bytes.data(), static_cast<UINT>(size)) == static_cast<UINT>(size);
    }
    _lclose(file);
    return read;
}

struct Handles {
    HBITMAP bitmap = nullptr;
    HICON icon = nullptr;
    bool Any() const { return bitmap || icon; }
};

// Objects showing the same picture share one loaded copy of it, as a desktop
// of thousands of objects shows only a few pictures. Handles are counted and
// freed with their last user.
class SharedPictures {
public:
    // The picture under key, made by make on its first use; one more user.
    template <class Make> Handles Acquire(const std::string& key, Make make)
    {
        if (auto it = byKey.find(key); it != byKey.end()) {
            ++it->second.users;
            return it->second.handles;
        }
        const Handles made = make();
        if (made.Any()) {
            byKey.emplace(key, Entry{made, 1});
            keyOf.emplace(Identity(made), key);
        }
        return made;
    }
    // One user less; the last one frees the handles.
    void Release(Handles handles)
    {
        if (!handles.Any())
            return;
        const auto named = keyOf.find(Identity(handles));
        if (named == keyOf.end())
            return;
        const auto it = byKey.find(named->second);
        if (--it->second.users > 0)
            return;
        if (handles.bitmap)
            DeleteObject(handles.bitmap);
        if (handles.icon)
            DestroyIcon(handles.icon);
        byKey.erase(it);
        keyOf.erase(named);
    }

private:
    struct Entry {
        Handles handles;
        int users = 0;
    };
    static const void* Identity(Handles h) { return h.icon ? static_cast<const void*>(h.icon) : h.bitmap; }

    std::unordered_map<std::string, Entry> byKey;
    std::unordered_map<const void*, std::string> keyOf;
};

// Never destroyed: objects that outlive static destruction still release.
SharedPictures& Shared()
{
    static SharedPictures* pictures = new SharedPictures;
    return *pictures;
}

// A resource picture is known by the module and its name.
std::string ResourceKey(char what, const char* name)
{
    std::string key(1, what);
    key.append(std::to_string(reinterpret_cast<std::uintptr_t>(resourceModule))).append(1, ':').append(name);
    return key;
}

// A file's picture is known by what the file holds, not by its name: a
// file changed on disk is a new picture, and copies of one file share.
std::string ContentKey(const std::vector<std::uint8_t>& bytes, int iconNumber)
{
    std::uint64_t fnv = 14695981039346656037ULL;
    for (const std::uint8_t b : bytes)
        fnv = (fnv ^ b) * 1099511628211ULL;
    const std::size_t other =
        std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    std::string key("F");
    for (const std::uint64_t part : {static_cast<std::uint64_t>(iconNumber), std::uint64_t{bytes.size()}, fnv,
                                     std::uint64_t{other}})
        key.append(std::to_string(part)).append(1, ':');
    return key;
}

// An icon of our own: LoadIcon hands out shared handles that must not be
// destroyed, so the shared picture is a copy that may be.
Handles ResourceIcon(const char* name)
{
    return Shared().Acquire(ResourceKey('I', name), [name] {
        const HICON shared = LoadIcon(resourceModule, name);
        return Handles{nullptr, shared ? CopyIcon(shared) : nullptr};
    });
}

Handles ResourcePicture(const char* name)
{
    return Shared().Acquire(ResourceKey('R', name), [name] {
        if (const HBITMAP bitmap = LoadBitmap(resourceModule, name))
            return Handles{bitmap, nullptr};
        const HICON shared = LoadIcon(resourceModule, name);
        return Handles{nullptr, shared ? CopyIcon(shared) : nullptr};
    });
}

// The icon of that number in an icon or program file, else the file as a
// BMP picture.
Handles FilePicture(const std::vector<std::uint8_t>& bytes, int iconNumber)
{
    return Shared().Acquire(ContentKey(bytes, iconNumber), [&] {
        const HICON extracted =
            iconNumber >= 0 ? PdExtractIconFromBytes(bytes.data(), bytes.size(), static_cast<UINT>(iconNumber)) : nullptr;
        if (extracted && extracted != PdNotAnIconFile())
            return Handles{nullptr, extracted};
        const auto image = bytes.empty() ? std::nullopt : cvDecodeBmp(pdwin::ByteSpan(bytes.data(), bytes.size()));
        return Handles{image ? BitmapFromImage(*image) : nullptr, nullptr};
    });
}

struct Picture {
    Handles handles;
    bool fromResources = false;
    // 0 for resources and BMP files; kept as asked for the fallback, so
    // that the record still names the icon once its file is back
    int iconNumber = 0;
    bool Any() const { return handles.Any(); }
};

Picture FindPicture(const char* name, int iconNumber)
{
    Picture found;
    if (name && *name) {
        if (resourceModule) {
            found.handles = ResourcePicture(name);
            found.fromResources = found.Any();
        }
        if (!found.Any()) {
            const std::string file = LocatePictureFile(name);
            std::vector<std::uint8_t> bytes;
            if (!file.empty() && ReadPictureFile(file, bytes)) {
                found.handles = FilePicture(bytes, iconNumber);
                if (found.handles.icon)
                    found.iconNumber = iconNumber;
            }
        }
    }
    if (!found.Any() && resourceModule) {
        found.handles = ResourceIcon(cvFallbackPicture);
        found.iconNumber = iconNumber;
    }
    return found;
}

// A cursor image of cx x cy: the source bitmap stretched into a monochrome
// bitmap, as the device maps colours to black and white.
std::vector<std::uint8_t> MonochromeBits(HBITMAP source, int cx, int cy)
{
    BITMAP info{};
    if (!source || !GetObject(source, sizeof info, &info))
        return {};
    const HDC screen = GetDC(nullptr);
    std::vector<std::uint8_t> bits;
    const HBITMAP mono = CreateBitmap(cx, cy, 1, 1, nullptr);
    {
        cvMemoryCanvas from(screen, source);
        cvMemoryCanvas to(screen, mono);
        if (from.Ok() && to.Ok()) {
            SetStretchBltMode(to.Dc(), COLORONCOLOR);
            StretchBlt(to.Dc(), 0, 0, cx, cy, from.Dc(), 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
            bits.resize(static_cast<std::size_t>(GetBitmapRowBytes(cx, 1)) * static_cast<std::size_t>(cy));
        }
    }
    if (!bits.empty() && GetBitmapBits(mono, static_cast<LONG>(bits.size()), bits.data()) != static_cast<LONG>(bits.size()))
        bits.clear();
    if (mono)
        DeleteObject(mono);
    ReleaseDC(nullptr, screen);
    return bits;
}

} // namespace

// The icon number is kept as given until a picture says otherwise, so that
// a picture that cannot be loaded now still has its number written back.
cvBitmap::cvBitmap(const char* imageName, int iconNumber, int fromDisk)
    : fromdisk(static_cast<std::int16_t>(fromDisk)), iconnumber(static_cast<std::int16_t>(iconNumber))
{
    if (imageName)
        imagename.StTextStr(imageName);
    LoadPicture(imageName, iconNumber);
}

cvBitmap::cvBitmap(HFILE file, int fileVersion) : imagename(file)
{
    std::uint8_t word[2];
    bool ok = imagename.AmIValid() && _lread(file, word, 2) == 2;
    if (ok)
        fromdisk = static_cast<std::int16_t>(word[0] | (word[1] << 8));
    if (ok && fileVersion >= kIconNumberVersion) {
        ok = _lread(file, word, 2) == 2;
        if (ok)
            iconnumber = static_cast<std::int16_t>(word[0] | (word[1] << 8));
    }
    if (!ok) {
        // a damaged record: the enclosing object is dropped, not shown
        InvalidateObject();
        return;
    }
    // the name and number read stay even when no picture comes of them
    LoadPicture(imagename.GtTextPtr(), iconnumber);
}

cvBitmap::~cvBitmap() { ReleasePicture(); }

void cvBitmap::ReleasePicture()
{
    Shared().Release(Handles{bitmap, icon});
    bitmap = nullptr;
    icon = nullptr;
}

int cvBitmap::LoadPicture(const char* imageName, int iconNumber)
{
    const Picture found = FindPicture(imageName, iconNumber);
    if (!found.Any())
        return 1;
    ReleasePicture();
    bitmap = found.handles.bitmap;
    icon = found.handles.icon;
    fromdisk = found.fromResources ? 0 : 1;
    iconnumber = static_cast<std::int16_t>(found.iconNumber);
    return 0;
}

int cvBitmap::StBmapDisk(const char* imageName, int iconNumber)
{
    if (LoadPicture(imageName, iconNumber) != 0)
        return 1;
    if (imageName)
        imagename.StTextStr(imageName);
    else
        imagename = cvText();
    return 0;
}

const char* cvBitmap::GtBmapDisk() const { return imagename.GtTextPtr(); }

void cvBitmap::DisplayBmap(int x, int y, int stretch, HDC dc, int width, int height, HBITMAP other) const
{
    if (icon && !other) {
        HBITMAP mask = nullptr;
        HBITMAP colour = nullptr;
        if (!PdGetIconBitmaps(icon, &mask, &colour))
            return;
        BITMAP info{};
        GetObject(mask, sizeof info, &info);
        const int w = (stretch && width && height) ? width : info.bmWidth;
        const int h = (stretch && width && height) ? height : info.bmHeight;
        {
            const COLORREF oldBk = SetBkColor(dc, 0x00FFFFFF);
            const COLORREF oldText = SetTextColor(dc, 0x00000000);
            cvMemoryCanvas m(dc, mask);
            cvMemoryCanvas c(dc, colour);
            if (m.Ok() && c.Ok()) {
                if (stretch) {
                    const int oldMode = SetStretchBltMode(dc, BLACKONWHITE);
                    StretchBlt(dc, x, y, w, h, m.Dc(), 0, 0, info.bmWidth, info.bmHeight, SRCAND);
                    SetStretchBltMode(dc, COLORONCOLOR);
                    StretchBlt(dc, x, y, w, h, c.Dc(), 0, 0, info.bmWidth, info.bmHeight, SRCPAINT);
                    SetStretchBltMode(dc, oldMode);
                } else {
                    BitBlt(dc, x, y, w, h, m.Dc(), 0, 0, SRCAND);
                    BitBlt(dc, x, y, w, h, c.Dc(), 0, 0, SRCPAINT);
                }
            }
            SetTextColor(dc, oldText);
            SetBkColor(dc, oldBk);
        }
        DeleteObject(mask);
        DeleteObject(colour);
        return;
    }
    const HBITMAP source = other ? other : bitmap;
    if (!source)
        return;
    BITMAP info{};
    if (!GetObject(source, sizeof info, &info))
        return;
    int w = width;
    int h = height;
    if (!w || !h) {
        POINT size{info.bmWidth, info.bmHeight};
        DPtoLP(dc, &size, 1);
        w = size.x;
        h = size.y;
    }
    cvMemoryCanvas from(dc, source);
    if (!from.Ok())
        return;
    if (stretch)
        StretchBlt(dc, x, y, w, h, from.Dc(), 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    else
        BitBlt(dc, x, y, w, h, from.Dc(), 0, 0, SRCCOPY);
}

HCURSOR cvBitmap::GtCursorHandle(HWND window, int& owned) const
{
    HCURSOR cursor = icon ? IconToCursor(window) : BitmapToCursor(window);
    if (cursor)
        owned = 1;
    return cursor;
}

HCURSOR cvBitmap::BitmapToCursor(HWND, HBITMAP source) const
{
    const HBITMAP from = source ? source : bitmap;
    const int cx = GetSystemMetrics(SM_CXCURSOR);
    const int cy = GetSystemMetrics(SM_CYCURSOR);
    const std::vector<std::uint8_t> image = MonochromeBits(from, cx, cy);
    if (image.empty())
        return nullptr;
    const std::vector<std::uint8_t> mask(image.size(), 0);
    return CreateCursor(resourceModule, cx / 2, cy / 2, cx, cy, mask.data(), image.data());
}

HCURSOR cvBitmap::IconToCursor(HWND, HICON source) const
{
    const HICON from = source ? source : icon;
    HBITMAP mask = nullptr;
    HBITMAP colour = nullptr;
    if (!from || !PdGetIconBitmaps(from, &mask, &colour))
        return nullptr;
    const int cx = GetSystemMetrics(SM_CXCURSOR);
    const int cy = GetSystemMetrics(SM_CYCURSOR);
    const std::vector<std::uint8_t> andBits = MonochromeBits(mask, cx, cy);
    const std::vector<std::uint8_t> xorBits = MonochromeBits(colour, cx, cy);
    DeleteObject(mask);
    DeleteObject(colour);
    if (andBits.empty() || xorBits.empty())
        return nullptr;
    return CreateCursor(resourceModule, cx / 2, cy / 2, cx, cy, andBits.data(), xorBits.data());
}

int cvBitmap::cvSave(HFILE file) const
{
    if (imagename.cvSave(file) != 0)
        return -1;
    std::uint8_t words[4] = {static_cast<std::uint8_t>(fromdisk), static_cast<std::uint8_t>(fromdisk >> 8),
                             static_cast<std::uint8_t>(iconnumber), static_cast<std::uint8_t>(iconnumber >> 8)};
    return _lwrite(file, words, sizeof words) == sizeof words ? 0 : -1;
}

void cvBitmap::StBitmapInstance(HINSTANCE instance) { resourceModule = instance; }

HINSTANCE cvBitmap::GtBitmapInstance() { return resourceModule; }

void cvBitmap::StIconDirectory(const char* path) { IconDirectory() = path ? path : ""; }

const std::string& cvBitmap::GtIconDirectory() { return IconDirectory(); }

// ---- cvBitmapControl

namespace {

constexpr const char* kControlClass = "cvBitmapControl";

void FillControlClass(WNDCLASS& wc, HINSTANCE instance)
{
    wc = WNDCLASS{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = instance;
    wc.hCursor = PdStandardCursor(IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = kControlClass;
}

} // namespace

cvBitmapControl::cvBitmapControl(TWindow* parent, int resourceId, const char* imageName, int iconNumber,
                                 TApplication* module)
    : TControl(parent, resourceId, module), picture(imageName, iconNumber)
{
}

LPSTR cvBitmapControl::GetClassName() { return const_cast<LPSTR>(kControlClass); }

void cvBitmapControl::Paint(HDC dc, PAINTSTRUCT&)
{
    RECT client{};
    GetClientRect(HWindow, &client);
    picture.DisplayBmap(0, 0, 1, dc, client.right - client.left, client.bottom - client.top);
}

void cvBitmapControl::WMPaint(TMessage& msg) { TWindow::WMPaint(msg); }

void cvBitmapControl::ReDisplay()
{
    if (HWindow)
        InvalidateRect(HWindow, nullptr, TRUE);
}

BOOL cvBitmapControl::RegisterControlClass(HINSTANCE instance)
{
    WNDCLASS existing;
    if (GetClassInfo(instance, kControlClass, &existing))
        return TRUE;
    WNDCLASS wc;
    FillControlClass(wc, instance);
    return RegisterClass(&wc) != 0;
}
