// The menu commands of a folder window: the main window sends each on to
// the focus window, where add-service mode and the DMS busy flag are checked
// before the command's own handler runs.
#include "core/dtglob.h"
#include "core/dtmsgs.h"
#include "core/dtstring.h"
#include "dms/cvserv.h"
#include "windows/cvwindow.h"

namespace {

// One number serves twice: as the id in WM_COMMAND, which DefCommandProc looks up, and as the
// message sent to the focus window, which DefWndProc looks up. A new command therefore needs just
// one row here to be routed and dispatched.
struct CommandEntry {
    UINT number;
    cvWindow::CommandHandler handler;
    bool busyGuarded;  // refused while a DMS call runs
};

const CommandEntry commandTable[] = {
    {CM_NEWSEARCH, &cvWindow::WMNewSearch, true},
    {CM_NEWFOLDER, &cvWindow::WMNewFolder, false},
    {CM_NEWSERVICE, &cvWindow::WMNewService, false},
    {CM_NEWAPPLICATION, &cvWindow::WMNewApplication, true},
    {CM_OPEN, &cvWindow::WMOpen, true},
    {CM_KEYF7, &cvWindow::WMKeyF7, false},
    {CM_KEYF8, &cvWindow::WMKeyF8, false},
    {CM_REMOVE, &cvWindow::WMRemove, false},
    {CM_PROPERTIES, &cvWindow::WMProperties, true},
    {CM_DOCUMENTLOOK, &cvWindow::WMWindowFormat, false},
    {CM_PRINT, &cvWindow::WMPrint, false},
    {CM_EXIT, &cvWindow::WMExit, true},
    {CM_CREATEPROFILE, &cvWindow::WMCreateProfile, true},
    {CM_NEWPROFILESEARCH, &cvWindow::WMNewProfileSearch, true},
    {CM_NEWFULLTEXTSEARCH, &cvWindow::WMNewFullTextSearch, true},
    {CM_NEWLASTRESULTS, &cvWindow::WMNewLastResults, true},
    {CM_NEWWORKLIST, &cvWindow::WMNewWorklist, true},
    {CM_PROFILEADD, &cvWindow::WMProfileAdd, true},
    {CM_PROFILECHANGE, &cvWindow::WMProfileChange, true},
    {CM_PROFILEDELETE, &cvWindow::WMProfileDelete, true},
    {CM_PROFILECOPY, &cvWindow::WMProfileCopy, true},
    {CM_GOTOPROFILE, &cvWindow::WMGotoProfile, true},
    {CM_COMMENT, &cvWindow::WMComment, true},
    {CM_ADDITIONALINFO, &cvWindow::WMAdditionalInfo, true},
    {CM_PREVIEW, &cvWindow::WMPreview, true},
    {CM_CHECKIN, &cvWindow::WMCheckIn, true},
    {CM_CHECKOUT, &cvWindow::WMCheckOut, true},
    {CM_VERSIONCONTROL, &cvWindow::WMVersionControl, true},
    {CM_CHANGEDATASET, &cvWindow::WMChangeDataset, true},
    {CM_PROFILESEARCH, &cvWindow::WMProfileSearch, true},
    {CM_FULLTEXTSEARCH, &cvWindow::WMFullTextSearch, true},
    {CM_SEARCHSCOPE, &cvWindow::WMSearchScope, true},
    {CM_LASTRESULTS, &cvWindow::WMLastResults, true},
    {CM_WORKLIST, &cvWindow::WMWorklist, true},
    {CM_MENUOFF, &cvWindow::WMMenuOff, false},
    {CM_FOLDERAPPEARANCE, &cvWindow::WMFolderAppearance, false},
    {CM_RIGHTBUTTON, &cvWindow::WMSpecificOptions, false},
    {CM_SAVESETTINGS, &cvWindow::WMSaveSettings, false},
    {CM_EXITCORVANE, &cvWindow::WMExitCorvane, true},
    {CM_DEFAULTFORMATS, &cvWindow::WMDefaultFormats, false},
    {CM_DESKTOPSETTINGS, &cvWindow::WMDesktopSettings, false},
    {CM_ACCESSRIGHTS, &cvWindow::WMAccessRights, true},
    {CM_ALIASLIST, &cvWindow::WMAliasList, false},
    {CM_CASCADE, &cvWindow::WMCascade, false},
    {CM_TILE, &cvWindow::WMTile, false},
    {CM_ARRANGE, &cvWindow::WMArrangeIcons, false},
    {CM_CLOSEALL, &cvWindow::WMCloseAll, false},
    {CM_STRAIGHTEN, &cvWindow::WMStraightenIcons, false},
    {CM_ALIGN, &cvWindow::WMAlignIcons, false},
    {CM_HELPCONTENTS, &cvWindow::WMHelpContents, false},
    {CM_HELPONHELP, &cvWindow::WMHelpOnHelp, false},
    {CM_ABOUT, &cvWindow::WMAbout, true},
};

// A linear scan where the first match wins, so a second row with the same number would have no
// effect. Null means the number is no menu command, and the callers then fall back to the base
// class.
const CommandEntry* EntryOf(UINT number)
{
    for (const CommandEntry& e : commandTable)
        if (e.number == number)
            return &e;
    return nullptr;
}

// Climbs until GetParent finds nothing, so a window without a parent is its own result and a null
// window gives null.
HWND TopLevelAncestor(HWND window)
{
    for (HWND up = window ? GetParent(window) : nullptr; up; up = GetParent(up))
        window = up;
    return window;
}

} // namespace

cvWindow::CommandHandler cvWindow::CommandHandlerOf(UINT number)
{
    const CommandEntry* e = EntryOf(number);
    return e ? e->handler : nullptr;
}

// A menu command chosen here runs in the focus window.
void cvWindow::DefCommandProc(TMessage& msg)
{
    // The low word of WParam is the item id; the high word can carry a notification code and must
    // not take part in the lookup.
    const UINT id = LOWORD(static_cast<DWORD>(msg.WParam));
    if (EntryOf(id)) {
        MenuOption(id);
        return;
    }
    cvIconWindow::DefCommandProc(msg);
}

// The command messages themselves.
void cvWindow::DefWndProc(TMessage& msg)
{
    const CommandEntry* e = EntryOf(msg.Message);
    if (!e) {
        cvIconWindow::DefWndProc(msg);
        return;
    }
    // This test comes before the busy test, so in add-service mode even a guarded command becomes
    // a service icon while a DMS call runs. It catches every number in the table, CM_MENUOFF
    // included, which is why WMCeaseServiceSetup clears the mode before sending that message.
    if (GtAddServiceMode()) {
        InstallNewService(msg.Message);
        return;
    }
    if (e->busyGuarded && cvServices::playingintcall) {
        InIntegrationsMessage();
        return;
    }
    (this->*(e->handler))(msg);
}

// ---- the commands of the folder windows themselves ----

void cvWindow::WMOpen(TMessage&) { OpenSelection(); }
void cvWindow::WMRemove(TMessage&) { RemoveSelectedItems(); }
void cvWindow::WMArrangeIcons(TMessage&) { DisplayArrangedIcons(1); }
void cvWindow::WMStraightenIcons(TMessage&) { DisplayArrangedIcons(0); }
// The topmost window runs ReallyCloseAll and, having no parent, hands the message on to its folder
// windows.
void cvWindow::WMCloseAll(TMessage&) { SendMessage(TopLevelAncestor(HWindow), DM_REALLYCLOSEALL, 0, 0); }

void cvWindow::WMExit(TMessage& msg)
{
    // With a parent, the command climbs as the same message, and the owner's DefWndProc applies
    // its checks again. Just the window without a parent closes itself.
    if (HWND owner = GetParent(HWindow)) {
        SendMessage(owner, msg.Message, msg.WParam, msg.LParam);
        return;
    }
    CloseWindow();
}

void cvWindow::WMMenuOff(TMessage& msg)
{
    if (HWND owner = GetParent(HWindow)) {
        SendMessage(owner, msg.Message, msg.WParam, msg.LParam);
        return;
    }
    // The toggle must come first, because the handle fetched next depends on the new setting. A
    // null handle makes SetMenu take the bar away.
    cvGlobal::cvToggleMenu();
    HMENU menu = cvGlobal::cvGetMenuHandle(0);
    SetMenu(HWindow, menu);
    DrawMenuBar(HWindow);
    // Passing TRUE resets the system menu to its default, which drops the entry appended below, so
    // repeated hiding and showing does not pile up entries.
    if (menu) {
        GetSystemMenu(HWindow, TRUE);
    } else if (HMENU system = GetSystemMenu(HWindow, FALSE)) {
        // With the bar gone, this entry is the way back: InterceptSysMenu turns its command into
        // CM_MENUOFF, which toggles the setting again.
        const std::string text = cvStrings().cvGetStringCopy(319);
        AppendMenu(system, MF_SEPARATOR, 0, nullptr);
        AppendMenu(system, MF_STRING, cvMenuOnSysCommand, text.c_str());
    }
}
