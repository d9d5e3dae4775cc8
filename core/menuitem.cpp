/*
 * Keeps the desktop's menu as a flat list of items and builds real Windows menus from it by the
 * user's rights. GtDefaultMenu lists the resource through BuildTheArray; BuildMenu then starts the
 * root popup, which walks the list with one shared position while nested popups consume their own
 * stretch of it. BuildMenuBar puts the result into cvGlobal, whose flags cvReadMenu must load
 * first because they decide whether the default list is used.
 */
#include "core/menuitem.h"

#include "core/dtglob.h"
#include "core/dtstring.h"
#include "core/recordio.h"
#include "platform/win/files.h"
#include "platform/win/menu.h"
#include "platform/win/resources.h"

#include <memory>
#include <ostream>
#include <string>

cvMenuArray cvGlobalMenu::menuarray(5, 1);

namespace {

constexpr int popupCaptionBase = 200;
constexpr int commandCaptionOffset = 1024;
constexpr int commandRightOffset = 1124;
constexpr char commandsMenu[] = "COMMANDS";

// Whether the last item of a menu is a separator (a popup is not one).
bool EndsWithSeparator(HMENU menu)
{
    // GetMenuItemCount gives -1 for a bad handle, which is treated like an empty menu.
    const int count = GetMenuItemCount(menu);
    if (count <= 0)
        return false;
    const UINT state = GetMenuState(menu, static_cast<UINT>(count - 1), MF_BYPOSITION);
    // For a popup GetMenuState returns its item count in the high byte, so a popup of 8 items
    // gives 0x0800, the value of MF_SEPARATOR. The MF_POPUP test keeps it from being taken for a
    // separator.
    return state != static_cast<UINT>(-1) && (state & MF_SEPARATOR) && !(state & MF_POPUP);
}

}  // namespace

// The cast is unchecked: only items of this class family may be compared, and so only they may be
// put into the sorted array.
int cvMenuItem::isEqual(const Object& other) const
{
    return order == static_cast<const cvMenuItem&>(other).order;
}

int cvMenuItem::isLessThan(const Object& other) const
{
    return order < static_cast<const cvMenuItem&>(other).order;
}

void cvMenuItem::printOn(std::ostream& os) const { os << GtItemType() << ' ' << order << ' ' << ItemWord(); }

// An end item adds nothing; the loop in cvMenuPopup::AddToMenu stops after it by its type letter.
void cvMenuItem::AddToMenu(HMENU, cvMenuArray&, int&) {}

int cvMenuItem::cvSave(HFILE file) const
{
    return cvWriteInt16(file, static_cast<std::uint16_t>(order)) && cvWriteInt16(file, ItemWord()) ? 0 : -1;
}

void cvMenuPopup::AddToMenu(HMENU menu, cvMenuArray& array, int& position)
{
    // Only the root sits at index 0; it fills the bar handed in instead of making a popup of its
    // own.
    const bool root = position == 0;
    HMENU own = root ? menu : CreatePopupMenu();
    if (own == nullptr)
        return;
    for (++position; position < array.getItemsInContainer(); ++position) {
        cvMenuItem* item = array.GtItem(position);
        if (item == nullptr)
            continue;
        item->AddToMenu(own, array, position);
        if (item->GtItemType() == 'E')
            break;
    }
    // A separator whose following commands were all left out would end the menu, so it is removed.
    // This must precede the test for an empty popup.
    if (EndsWithSeparator(own))
        DeleteMenu(own, static_cast<UINT>(GetMenuItemCount(own) - 1), MF_BYPOSITION);
    if (root)
        return;
    if (GetMenuItemCount(own) <= 0) {
        DestroyMenu(own);
        return;
    }
    // From here on the popup belongs to menu and is destroyed along with it.
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(own), cvStrings().cvGetStringCopy(popupCaptionBase + popupnumber).c_str());
}

void cvMenuChoice::AddToMenu(HMENU menu, cvMenuArray& array, int&)
{
    // Command 1130 needs right 6 and takes its caption from string 106.
    if (!array.Grants(static_cast<int>(commandid) - commandRightOffset))
        return;
    AppendMenu(menu, MF_STRING, commandid, cvStrings().cvGetStringCopy(static_cast<int>(commandid) - commandCaptionOffset).c_str());
}

void cvMenuSeparator::AddToMenu(HMENU menu, cvMenuArray&, int&)
{
    // Decided against what has really been added, not against the list: when all commands between
    // two separators are left out, the second one is dropped.
    if (GetMenuItemCount(menu) > 0 && !EndsWithSeparator(menu))
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
}

void cvMenuArray::BuildTheArray(HMENU menu, int& popupCounter)
{
    // True only for the outermost call, which adds the root popup and, at the end, a second end
    // item. Recursive calls find the array filled.
    const bool wasEmpty = isEmpty();
    // One more than the current count, so each new item sorts behind all others and keeps its
    // place in the listing.
    const auto next = [this] { return static_cast<std::int16_t>(getItemsInContainer() + 1); };
    if (wasEmpty)
        add(*new cvMenuPopup(1, 0));
    const int count = GetMenuItemCount(menu);
    for (int pos = 0; pos < count; ++pos) {
        const UINT id = GetMenuItemID(menu, pos);
        // GetMenuItemID gives -1 for an item that opens a submenu. Popups are numbered from the
        // counter as they are met, a parent before its children.
        if (id == static_cast<UINT>(-1)) {
            HMENU sub = GetSubMenu(menu, pos);
            add(*new cvMenuPopup(next(), static_cast<std::int16_t>(popupCounter++)));
            if (sub != nullptr)
                BuildTheArray(sub, popupCounter);
            else
                add(*new cvMenuItem(next()));
        } else if (GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION) & MF_SEPARATOR) {
            add(*new cvMenuSeparator(next()));
        } else {
            add(*new cvMenuChoice(next(), static_cast<std::uint16_t>(id)));
        }
    }
    // Closes this level; without it the popup would swallow the items that follow it in the
    // enclosing menu.
    add(*new cvMenuItem(next()));
    if (wasEmpty)
        add(*new cvMenuItem(next()));
}

int cvMenuArray::cvSave(HFILE file) const
{
    if (file == HFILE_ERROR || !cvWriteInt16(file, static_cast<std::uint16_t>(getItemsInContainer())))
        return -1;
    for (int i = 0; i < getItemsInContainer(); ++i) {
        const cvMenuItem* item = GtItem(i);
        const char letter = item->GtItemType();
        if (_lwrite(file, &letter, 1) != 1 || item->cvSave(file) != 0)
            return -1;
    }
    return 0;
}

int cvMenuArray::cvRead(HFILE file)
{
    flush(TShouldDelete::Delete);
    std::uint16_t count = 0;
    // Orders are signed 16-bit values, so a count above 32767 is refused.
    if (file == HFILE_ERROR || !cvReadUInt16(file, count) || count > 0x7FFF)
        return -1;
    for (int i = 0; i < count; ++i) {
        char letter = 0;
        std::uint16_t order = 0, word = 0;
        // Every record has the same five bytes: letter, order, word. The word of 'E' and 'S' is
        // read as well, to stay in step with the file, and then ignored.
        if (_lread(file, &letter, 1) != 1 || !cvReadUInt16(file, order) || !cvReadUInt16(file, word)) {
            flush(TShouldDelete::Delete);
            return -1;
        }
        const auto o = static_cast<std::int16_t>(order);
        cvMenuItem* item = nullptr;
        switch (letter) {
        case 'E': item = new cvMenuItem(o); break;
        case 'P': item = new cvMenuPopup(o, static_cast<std::int16_t>(word)); break;
        case 'I': item = new cvMenuChoice(o, word); break;
        case 'S': item = new cvMenuSeparator(o); break;
        default: break;
        }
        if (item == nullptr) {
            flush(TShouldDelete::Delete);
            return -1;
        }
        add(*item);
    }
    return 0;
}

void cvGlobalMenu::GtDefaultMenu()
{
    menuarray.flush(TShouldDelete::Delete);
    HMENU resource = LoadMenu(nullptr, commandsMenu);
    // The array stays empty here, and BuildMenuBar then switches the menu off.
    if (resource == nullptr)
        return;
    int counter = 0;
    menuarray.BuildTheArray(resource, counter);
    DestroyMenu(resource);
}

void cvGlobalMenu::BuildMenuBar()
{
    cvGlobal::FreeTheMenu(cvGlobal::desktopmenu);
    // Cleared before the early return below, so that no handle to the freed menu remains.
    cvGlobal::desktopmenu = nullptr;
    if (menuarray.getItemsInContainer() <= 2) {
        cvGlobal::menuison = 0;
        return;
    }
    cvGlobal::desktopmenu = menuarray.BuildMenu(nullptr);
}

HMENU cvMenuArray::BuildMenu(const cvText* rights)
{
    cvMenuItem* root = GtItem(0);
    HMENU bar = root != nullptr ? CreateMenu() : nullptr;
    if (bar == nullptr)
        return nullptr;
    // Set only while the items are added, since Grants consults it for each command; null means
    // the current user's rights.
    buildrights = rights;
    int position = 0;
    root->AddToMenu(bar, *this, position);
    buildrights = nullptr;
    return bar;
}

BOOL cvMenuArray::Grants(int right) const
{
    if (buildrights == nullptr)
        return cvGlobal::DoIHaveAccess(right);
    // An empty rights text grants nothing, as for a member who has none.
    const char* bits = buildrights->GtTextPtr();
    return cvGlobal::DoIHaveAccess(right, bits != nullptr ? bits : "", buildrights->GtTextStrLen());
}

bool cvGlobalMenu::cvReadMenuFlags(HFILE file)
{
    std::uint16_t on = 0, custom = 0;
    if (file == HFILE_ERROR || !cvReadUInt16(file, on))
        return false;
    cvGlobal::menuison = static_cast<std::int16_t>(on);
    cvGlobal::custommenu = cvReadUInt16(file, custom) ? static_cast<std::int16_t>(custom) : 0;
    return true;
}

bool cvGlobalMenu::cvReadMenu(HFILE file)
{
    // Even when the flags cannot be read, the menu is built from the values cvGlobal already
    // holds.
    const bool read = cvReadMenuFlags(file);
    if (cvGlobal::custommenu == 0)
        GtDefaultMenu();
    BuildMenuBar();
    return read;
}

int cvGlobalMenu::cvSaveMenu(HFILE file)
{
    if (file == HFILE_ERROR)
        return -1;
    return cvWriteInt16(file, static_cast<std::uint16_t>(cvGlobal::menuison)) &&
                   cvWriteInt16(file, static_cast<std::uint16_t>(cvGlobal::custommenu))
               ? 0
               : -1;
}
