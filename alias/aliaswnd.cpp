/*
 * Shows one alias list in an icon window and carries it between its file and the user's edits. The
 * entries live in the list folder; owner, managers and the next id sit beside it, and Data()
 * bundles them for the read and save calls, after which owner and next id are copied back. Editing
 * marks the list as changed and notes in the edits record what a save has to merge into the file.
 * The rights checks rely on ownmanager, so it has to be looked up again whenever the managers are
 * refilled or edited.
 */
#include "alias/aliaswnd.h"

#include "alias/aliasdlg.h"
#include "alias/aliasids.h"
#include "alias/aliassync.h"
#include "core/cvdiskio.h"
#include "core/dtglob.h"
#include "core/dtmsgs.h"
#include "core/dtstring.h"
#include "dialogs/waitcursor.h"
#include "dms/cvserv.h"
#include "objects/cvfolder.h"
#include "platform/owl/application.h"
#include "platform/win/menu.h"
#include "platform/win/metrics.h"
#include "platform/win/msgbox.h"
#include "platform/win/resources.h"
#include "platform/win/winhelp.h"
#include "windows/visicon.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// Counts the terminating zero, so a code of up to eight characters fits.
constexpr int userCodeSize = 9;
constexpr std::size_t longestCaption = 99;
constexpr std::size_t longestPath = 127;
constexpr DWORD aliasListHelp = 2029;

std::string Text(int id) { return cvStrings().cvGetStringCopy(id); }
// A cvText may hold a null pointer, from which a std::string must not be built.
std::string Str(const cvText& t) { return t.GtTextPtr() != nullptr ? t.GtTextPtr() : ""; }

std::string Cased(std::string s, bool upper)
{
    // The character functions accept only unsigned char values or EOF, so the cast keeps bytes
    // above 127 from arriving as negative numbers.
    for (char& c : s)
        c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                    : std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// By command, Windows also searches the submenus, so callers can pass the whole menu bar.
void Enable(HMENU menu, UINT id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); }

} // namespace

// The same folder goes to the base, which shows it, and to listfolder, which owns it.
cvAliasWindow::cvAliasWindow(TWindow* parent, cvFolderIcon* listFolder, HWND previous)
    : cvIconWindow(parent, const_cast<LPSTR>(""), listFolder), previouswindow(previous), listfolder(listFolder)
{
    // A list takes copies: the folders the objects come from keep theirs.
    StConsumeItem(0);
    // Zeroed, so user ends up empty if the service writes nothing.
    char code[userCodeSize] = {};
    cvServices services;
    services.cvGetUserCode(code, sizeof code);
    user = code;
    sysmgr = services.IsUserSysMgr();
    // The user owns the list until one is opened, so HasAllRights holds in a fresh window.
    owner.StTextStr(user.c_str());
}

cvAliasWindow::~cvAliasWindow()
{
    // Windows destroys an attached menu together with its window, so the menu is detached before
    // it is destroyed by hand.
    if (HWindow && GetMenu(HWindow) == menu)
        SetMenu(HWindow, nullptr);
    if (menu)
        DestroyMenu(menu);
    // Done while the folder still exists: listfolder is destroyed after this body but before the
    // base destructor runs.
    ClearListDetail();
    // The base must not reach the list folder once it is gone.
    folder = nullptr;
}

LPSTR cvAliasWindow::GetClassName()
{
    // The caller gets a non-const pointer, so the name needs a writable array that outlives the
    // call.
    static char name[] = "AliasWindow";
    return name;
}

const TResponseTable& cvAliasWindow::GetResponseTable() const
{
    // Built on the first call and shared by every window of the class, so nothing in it may depend
    // on one object.
    static const TResponseTable table(cvIconWindow::GetResponseTable(), {
        OnCommand(CM_ALIASNEWLIST, &cvAliasWindow::NewAliasList),
        OnCommand(CM_ALIASOPEN, &cvAliasWindow::OpenAliasList),
        OnCommand(CM_ALIASSAVE, &cvAliasWindow::SaveAliasList),
        OnCommand(CM_ALIASSAVEAS, &cvAliasWindow::SaveAliasListAs),
        OnCommand(CM_ALIASEXIT, &cvAliasWindow::ExitAliasList),
        OnCommand(CM_PROPERTIES, &cvAliasWindow::AliasProperties),
        OnCommand(CM_REMOVE, &cvAliasWindow::AliasDelete),
        OnCommand(CM_ALIASMANAGERS, &cvAliasWindow::AliasManagers),
        OnCommand(CM_ALIASHELP, &cvAliasWindow::AliasHelp),
        // The desktop's menu sends the two commands it shares as messages
        // while this window holds the desktop's focus.
        OnMessage(CM_PROPERTIES, &cvAliasWindow::AliasProperties),
        OnMessage(CM_REMOVE, &cvAliasWindow::AliasDelete),
        OnMessage(WM_INITMENU, &cvAliasWindow::AliasMenuState),
        OnMessage(WM_CLOSE, &cvAliasWindow::WMClose),
        OnMessage(WM_LBUTTONDBLCLK, &cvAliasWindow::WMLButtonDouble),
    });
    return table;
}

void cvAliasWindow::SetupWindow()
{
    cvIconWindow::SetupWindow();
    TApplication* app = GetApplication();
    menu = LoadMenu(app != nullptr ? app->hInstance : nullptr, "CVALIASMENU");
    if (menu) {
        SetMenuTexts();
        SetMenu(HWindow, menu);
    }
    SetAliasCaption();
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    // Two thirds of the width and half the height, centred: a 1200 by 800 screen gives an 800 by
    // 400 window at 200, 200.
    const int w = static_cast<int>(screenW / 1.5), h = screenH / 2;
    MoveWindow(HWindow, (screenW - w) / 2, screenH / 4, w, h, TRUE);
    if (HMENU system = GetSystemMenu(HWindow, FALSE)) {
        const std::string close = Text(317);
        // Only the text changes. SC_CLOSE stays the item's id, so closing works as before, and an
        // empty string leaves the system's own wording.
        if (!close.empty())
            ModifyMenu(system, SC_CLOSE, MF_BYCOMMAND | MF_STRING, SC_CLOSE, close.c_str());
    }
    DrawMenuBar(HWindow);
}

// Popup k takes string 1700 + k, and an item takes the string numbered 1024 below its command id,
// so id 3000 reads string 1976. Where the string is empty, the text from the menu resource stays.
void cvAliasWindow::SetMenuTexts()
{
    const int popups = GetMenuItemCount(menu);
    for (int k = 0; k < popups; ++k) {
        HMENU popup = GetSubMenu(menu, k);
        // The popup's handle is passed again with MF_POPUP; without it the entry would turn into a
        // plain command and no longer open its submenu.
        if (const std::string text = Text(1700 + k); popup && !text.empty())
            ModifyMenu(menu, static_cast<UINT>(k), MF_BYPOSITION | MF_POPUP | MF_STRING,
                       reinterpret_cast<UINT_PTR>(popup), text.c_str());
        for (int i = 0; popup && i < GetMenuItemCount(popup); ++i) {
            const UINT id = GetMenuItemID(popup, i);
            // Separators report 0 and items that open a submenu report -1; neither has a command
            // id to derive a string from.
            if (id == 0 || id == static_cast<UINT>(-1))
                continue;
            if (const std::string text = Text(static_cast<int>(id) - 1024); !text.empty())
                ModifyMenu(popup, id, MF_BYCOMMAND | MF_STRING, id, text.c_str());
        }
    }
}

void cvAliasWindow::SetAliasCaption()
{
    // The name is shown in lower case here, although saves pass it on in upper case.
    std::string caption = Text(1560) + " : " + (listname.GtTextStrLen() > 0 ? Cased(Str(listname), false) : Text(1561));
    if (caption.size() > longestCaption)
        caption.resize(longestCaption);
    SetCaption(caption.c_str());
}

// ---------------------------------------------------------------- rights

bool cvAliasWindow::HasAllRights() const { return sysmgr || Str(owner) == user; }
// In these three checks a null ownmanager means the user is not among the managers, which leaves
// only the owner and system managers.
bool cvAliasWindow::MayCreate() const { return HasAllRights() || (ownmanager != nullptr && ownmanager->CanCreate()); }
bool cvAliasWindow::MayModify() const { return HasAllRights() || (ownmanager != nullptr && ownmanager->CanModify()); }
bool cvAliasWindow::MayDelete() const { return HasAllRights() || (ownmanager != nullptr && ownmanager->CanDelete()); }
bool cvAliasWindow::MayMakeLists() const { return sysmgr || cvGlobal::DoIHaveAccess(cvAliasListRight); }

void cvAliasWindow::FindOwnManager() { ownmanager = managers.FindManager(user.c_str()); }

void cvAliasWindow::AliasMenuState(TMessage& msg)
{
    auto bar = reinterpret_cast<HMENU>(msg.WParam);
    if (bar == nullptr)
        return;
    // Everything is switched on first and then taken away by rights, so nothing lingers from the
    // last time the menu opened.
    for (UINT id : {CM_ALIASNEWLIST, CM_ALIASOPEN, CM_ALIASSAVE, CM_ALIASSAVEAS, CM_ALIASEXIT, CM_ALIASMANAGERS,
                    CM_ALIASHELP})
        Enable(bar, id, true);
    if (!MayMakeLists())
        Enable(bar, CM_ALIASNEWLIST, false);
    if (listname.GtTextStrLen() == 0)
        Enable(bar, CM_ALIASSAVE, false);
    if (Str(owner) == user) {
        // Even the owner needs the right to make lists here, because saving under another name
        // creates one.
        if (!MayMakeLists())
            Enable(bar, CM_ALIASSAVEAS, false);
    } else if (!sysmgr) {
        // A manager keeps Save for their own changes but cannot edit the managers. Anyone else
        // loses all three commands, and a system manager never gets into this branch.
        if (ownmanager != nullptr) {
            if (!MayMakeLists())
                Enable(bar, CM_ALIASSAVEAS, false);
            Enable(bar, CM_ALIASMANAGERS, false);
        } else {
            for (UINT id : {CM_ALIASSAVE, CM_ALIASSAVEAS, CM_ALIASMANAGERS})
                Enable(bar, id, false);
        }
    }
    const bool selected = GtNumSelDtls() > 0;
    Enable(bar, CM_PROPERTIES, selected && MayModify());
    Enable(bar, CM_REMOVE, selected && MayDelete());
}

// ---------------------------------------------------------------- the list

cvAliasListData cvAliasWindow::Data() { return {owner, &managers, folder, nextaliasid}; }

void cvAliasWindow::ClearList()
{
    ClearListDetail();
    managers.flush(TShouldDelete::Delete);
    // It pointed at one of the managers just deleted.
    ownmanager = nullptr;
    edits.Reset(*folder);
}

void cvAliasWindow::OfferToSave()
{
    // SendMessage returns only when the save has run, so the caller does not clear the list under
    // it.
    if (changed && cvMessage().cvShowMessage(1075, 1076, MB_YESNO | MB_ICONQUESTION) == IDYES)
        SendMessage(HWindow, WM_COMMAND, CM_ALIASSAVE, 0);
}

void cvAliasWindow::NewAliasList(TMessage&)
{
    OfferToSave();
    ClearList();
    owner.StTextStr(user.c_str());
    changed = 0;
    listname = cvText();
    // No file stands behind this list yet, so the next save passes no edits to merge.
    listread = false;
    // New entries count down from here: -1, -2 and so on.
    nextaliasid = -1;
    SetAliasCaption();
    DrawMenuBar(HWindow);
}

void cvAliasWindow::OpenAliasList(TMessage&)
{
    OfferToSave();
    cvText chosen;
    {
        // Nothing has been cleared yet, so cancelling leaves the current list in the window.
        cvOpenAliasDlg dialog(this, chosen, user, sysmgr);
        if (dialog.Execute() != IDOK)
            return;
    }
    OpenList(chosen.GtTextPtr());
}

void cvAliasWindow::OpenList(const char* name)
{
    ClearList();
    // Managers and entries are filled in place through pointers, while owner and next id come back
    // inside data and are copied out below.
    cvAliasListData data = Data();
    {
        cvWaitCursor wait;
        // A failed read drops whatever entries had already arrived, so the window shows none.
        if (cvReadAliasFile(name, data) != 0)
            folder->FlushFolderDetail();
    }
    owner = data.owner;
    nextaliasid = data.nextid;
    FindOwnManager();
    // Has to follow the read: AliasDelete later asks edits.read which entries came from the file.
    edits.Reset(*folder);
    listread = true;
    changed = 0;
    listname = cvText(name);
    for (int i = 0; i < folder->GtNumFldrDtls(); ++i)
        if (cvCommonIcon* entry = folder->GtDetailIcon(i))
            entry->StIconDisplayMode(cvModeNormal);
    cvShowIcons();
    SetAliasCaption();
    DrawMenuBar(HWindow);
    DisplayArrangedIcons(1);
}

void cvAliasWindow::SaveAliasList(TMessage& msg)
{
    const std::string name = Cased(Str(listname), true);
    // OfferToSave sends the command even while the menu item is grayed, so a list without a name
    // does arrive here.
    if (name.empty()) {
        SaveAliasListAs(msg);
        return;
    }
    cvSaveAliasList(name.c_str(), 0);
}

void cvAliasWindow::SaveAliasListAs(TMessage&)
{
    // The dialog starts with the current user as owner, not the owner of the list on screen.
    cvText newOwner(user.c_str());
    cvText name;
    {
        cvNewAliasDlg dialog(this, newOwner, name);
        if (dialog.Execute() != IDOK || name.GtTextStrLen() == 0)
            return;
    }
    SaveListAs(newOwner.GtTextPtr(), name.GtTextPtr());
}

int cvAliasWindow::SaveListAs(const char* ownerCode, const char* name)
{
    // Set before saving, because Data() takes the owner to be written from this field.
    owner.StTextStr(ownerCode);
    listname = cvText(name);
    // Under a new name the list replaces the file as it stands here.
    listread = false;
    FindOwnManager();
    const int result = cvSaveAliasList(Cased(Str(listname), true).c_str(), 1);
    SetAliasCaption();
    return result;
}

int cvAliasWindow::cvSaveAliasList(const char* name, int quiet)
{
    cvAliasSaveResult result;
    std::unique_ptr<cvFolderIcon> merged;
    {
        cvWaitCursor wait;
        const std::string dir = cvDeskText::WithBackslash(Str(cvGlobal::DeskDir));
        cvAliasListData data = Data();
        // Directory and name count together: 120 and 8 characters make 128, one over the limit,
        // and the save fails before the file is touched.
        result = dir.size() + std::string(name).size() > longestPath
                     ? cvAliasSaveResult::failed
                     : cvSaveAliasFile(name, data, listread ? &edits : nullptr, merged);
        if (result == cvAliasSaveResult::saved) {
            owner = data.owner;
            nextaliasid = data.nextid;
        }
    }
    // On failure changed and edits stay as they are, so a later save still knows what to write.
    if (result != cvAliasSaveResult::saved) {
        cvMessage().cvShowMessage(1610, result == cvAliasSaveResult::locked ? 1613 : 1611,
                                  MB_OK | MB_ICONINFORMATION);
        return -1;
    }
    if (merged) {
        // The list as it is now, others' changes included.
        ClearListDetail();
        // Each pass removes the first detail, so index 0 is the next one until none are left.
        while (merged->GtNumFldrDtls() > 0) {
            const cvFolderDetails* d = merged->GtFolderDetail(0);
            cvCommonIcon* entry = d->object;
            // Copied out now, because the detail is removed before the position is used.
            const int x = d->x, y = d->y;
            // The 0 keeps the object alive, since it moves to the list folder; AliasDelete passes
            // 1 to have it deleted as well.
            merged->DelFolderDetail(entry, 0);
            folder->AddFolderDetail(x, y, entry);
        }
        cvShowIcons();
        CalcScrollBars();
        InvalidateRect(HWindow, nullptr, TRUE);
    }
    // The save may have brought in other managers, so the user's own entry is looked up again.
    FindOwnManager();
    edits.Reset(*folder);
    listread = true;
    changed = 0;
    cvUpdateAttachedFolder(name, *folder);
    if (!quiet)
        cvMessage().cvShowMessage(1610, 1612, MB_OK | MB_ICONINFORMATION);
    return 0;
}

// ---------------------------------------------------------------- entries

void cvAliasWindow::ExecuteTheDrop(POINT point)
{
    // The right is checked once for the whole drop, before any object is taken; the window the
    // drag started in gets its selection back.
    if (!MayCreate()) {
        cvMessage().cvShowMessage(1575, 1576, MB_OK | MB_ICONEXCLAMATION);
        if (GtStartDrag() != nullptr)
            GtStartDrag()->RestoreSelections();
        return;
    }
    cvIconWindow::ExecuteTheDrop(point);
    DisplayArrangedIcons(1);
}

void cvAliasWindow::RetrieveSingleItem(cvCommonIcon* object, POINT point, int first)
{
    if (object == nullptr)
        return;
    if (object->GtIconType() == cvFolderType) {
        cvMessage().cvShowMessage(1605, 1606, MB_OK | MB_ICONEXCLAMATION);
        // The object is a copy handed over to this call, so a refused one has to be deleted here.
        delete object;
        return;
    }
    // Moves inside the window never come here: every object is a new entry.
    object->StAliasId(nextaliasid--);
    changed = 1;
    cvIconWindow::RetrieveSingleItem(object, point, first);
}

void cvAliasWindow::ConsumeSelections() { RestoreSelections(); }

// Nothing is passed to the base, so a double click on an entry has no effect.
void cvAliasWindow::WMLButtonDouble(TMessage&) {}

void cvAliasWindow::AliasProperties(TMessage&)
{
    // Checked here too, because the desktop's menu can send this command without going through
    // this window's menu state.
    if (!MayModify())
        return;
    const int selected = GtNumSelDtls();
    if (selected != 1) {
        cvMessage().cvShowMessage(1514, selected == 0 ? 1512 : 1515, MB_OK | MB_ICONINFORMATION);
        return;
    }
    cvVisibleIcon* icon = GtSelection().GtDetail(0)->icon;
    cvCommonIcon* object = icon != nullptr ? icon->GtObject() : nullptr;
    // A nonzero result means there is nothing to record, so the list is not marked as changed.
    if (object == nullptr || object->IconProperties() != 0)
        return;
    icon->TakeBoxSize();
    icon->ReDisplay();
    edits.modified.insert(object->GtAliasId());
    changed = 1;
}

void cvAliasWindow::AliasDelete(TMessage&)
{
    if (!MayDelete())
        return;
    // Collected first, because deselecting icons in the loop below alters the selection being
    // indexed.
    std::vector<cvVisibleIcon*> chosen;
    for (int i = 0; i < GtNumSelDtls(); ++i)
        if (cvVisibleIcon* icon = GtSelection().GtDetail(i)->icon)
            chosen.push_back(icon);
    for (cvVisibleIcon* icon : chosen) {
        // Fetched before the icon is deleted, as is the id below before the object goes.
        cvCommonIcon* object = icon->GtObject();
        DeselectAnIcon(icon, 0);
        DelVisibleIcon(icon);
        if (object == nullptr)
            continue;
        const int id = object->GtAliasId();
        // Only entries that came from the file need a recorded deletion; one added since then
        // simply disappears.
        if (edits.read.count(id) != 0)
            edits.deleted.insert(id);
        edits.modified.erase(id);
        folder->DelFolderDetail(object, 1);
        changed = 1;
    }
    if (GtNumSelDtls() == 0)
        DisplayArrangedIcons(1);
}

void cvAliasWindow::AliasManagers(TMessage&)
{
    cvAliasManagers dialog(this, managers);
    if (dialog.Execute() != IDOK)
        return;
    // The entry ownmanager points to may have changed or gone in the dialog, hence the new lookup
    // below.
    changed = 1;
    edits.managers = true;
    FindOwnManager();
}

void cvAliasWindow::AliasHelp(TMessage&) { cvGlobal::CallForHelp(HWindow, HELP_CONTEXT, aliasListHelp); }

void cvAliasWindow::DefWndProc(TMessage& msg)
{
    // The desktop's other commands reach this window while it holds the
    // desktop's focus: they are the main window's.
    if (msg.Message >= CM_NEWSEARCH && msg.Message <= CM_ABOUT && Parent != nullptr && Parent->HWindow) {
        msg.Result = SendMessage(Parent->HWindow, msg.Message, msg.WParam, msg.LParam);
        return;
    }
    cvIconWindow::DefWndProc(msg);
}

// Goes through WM_CLOSE so that leaving by the menu makes the same offer to save.
void cvAliasWindow::ExitAliasList(TMessage&) { SendMessage(HWindow, WM_CLOSE, 0, 0); }

void cvAliasWindow::WMClose(TMessage& msg)
{
    OfferToSave();
    ClearList();
    // The previous window may have been closed meanwhile. It is told before this window closes,
    // while the handle sent along is still valid.
    if (previouswindow && IsWindow(previouswindow))
        SendMessage(previouswindow, DM_APPROVEACTIVE, 0, reinterpret_cast<LPARAM>(HWindow));
    TWindow::WMClose(msg);
}
