/*
 * Lets a user edit, copy and preview the rights of user groups and writes them to the access files
 * on closing. Data passes through three stages: the marks in entries are the edits on screen,
 * SaveOldAccess moves them into the current cvGroupAccess, and WriteAccessFiles puts the groups on
 * disk. groupchanged guards the first step and savetoclose the last. Switching groups goes through
 * GtNewAccessRights, which first offers to save pending edits. The copy dialog only returns an
 * index, and cvRunAccessRights checks the user's right, runs the dialog and reloads the menu after
 * a save.
 */
#include "access/accrightsdlg.h"

#include "access/accessids.h"
#include "access/dtaccess.h"
#include "core/cvdiskio.h"
#include "core/dtglob.h"
#include "core/dtstring.h"
#include "core/menuitem.h"
#include "dialogs/dlgplace.h"
#include "dms/cvserv.h"
#include "platform/owl/application.h"
#include "platform/win/files.h"
#include "platform/win/filesync.h"
#include "platform/win/menu.h"
#include "platform/win/msgbox.h"
#include "platform/win/resources.h"
#include "platform/win/winhelp.h"

#include <cstring>
#include <vector>

namespace {

// A group that follows the default rights shows this before string 1017.
constexpr char defaultMarker[] = "     ";
constexpr std::size_t longestEntryText = 34;
constexpr int groupRecordKind = 7;
constexpr int groupRecordSize = 101;
// A record holds the code in its first five bytes, which need no terminator when all are used, and
// the description from byte 5 on.
constexpr int groupDescriptionOffset = 5;
constexpr int firstRecord = 4;
constexpr int nextRecord = 1;
constexpr DWORD rightsHelp = 2028;

std::string Text(int id) { return cvStrings().cvGetStringCopy(id); }

void Label(HWND dialog, int id, int stringId) { SetDlgItemText(dialog, id, Text(stringId).c_str()); }

std::string CodeOf(const cvText& t) { return t.GtTextPtr() != nullptr ? std::string(t.GtTextPtr()) : std::string(); }

void Warn(int textId) { cvMessage().cvShowMessage(3006, textId, MB_OK | MB_ICONEXCLAMATION); }

}  // namespace

// ---------------------------------------------------------------- rights dialog

cvAccessRightsDlg::cvAccessRightsDlg(TWindow* parent, TApplication* menuModule)
    : TDialog(parent, "dtAccessRights"), menumodule(menuModule)
{
    grouplist = new TComboBox(this, IDC_GROUPLIST, 35);
    description = new TStatic(this, IDC_GROUPDESCRIPTION, 0);
    rightslist = new TListBox(this, IDC_RIGHTSLIST);
}

const TResponseTable& cvAccessRightsDlg::GetResponseTable() const
{
    static const TResponseTable table(TDialog::GetResponseTable(), {
        OnChild(IDC_GROUPLIST, &cvAccessRightsDlg::ChgGroupFocus),
        OnChild(IDC_RIGHTSLIST, &cvAccessRightsDlg::ChangeTheRights),
        OnChild(IDC_CLOSE, &cvAccessRightsDlg::SaveAndExit),
        OnChild(IDC_SAVERIGHTS, &cvAccessRightsDlg::SaveGroupRights),
        OnChild(IDC_USEDEFAULT, &cvAccessRightsDlg::UseDefaultRights),
        OnChild(IDC_COPYRIGHTS, &cvAccessRightsDlg::CopyGroupRights),
        OnChild(IDC_RESTORE, &cvAccessRightsDlg::RestoreGroupRights),
        OnChild(IDC_NONE, &cvAccessRightsDlg::NoGroupRights),
        OnChild(IDC_ALL, &cvAccessRightsDlg::AllGroupRights),
        OnChild(IDC_RIGHTSHELP, &cvAccessRightsDlg::ShowRightsHelp),
        OnChild(IDC_VIEWASGROUP, &cvAccessRightsDlg::ViewAsGroup),
    });
    return table;
}

void cvAccessRightsDlg::SetupWindow()
{
    TDialog::SetupWindow();
    cvPlaceDialog(HWindow);
    SetWindowText(HWindow, Text(1000).c_str());
    for (const auto& [id, stringId] : {std::pair{IDC_GROUPLABEL, 1001}, {IDC_RIGHTSLABEL, 1002}, {IDC_CLOSE, 254},
                                      {IDC_SAVERIGHTS, 255}, {IDC_USEDEFAULT, 1005}, {IDC_COPYRIGHTS, 1006},
                                      {IDC_RESTORE, 1007}, {IDC_NONE, 1008}, {IDC_ALL, 1009}, {IDC_RIGHTSHELP, 253},
                                      {IDC_VIEWASGROUP, 1026}})
        Label(HWindow, id, stringId);

    cvDiskIO io;
    if (const HFILE file = io.OpenAccessFile(0, 0); file != HFILE_ERROR) {
        groups.cvRead(file);
        _lclose(file);
    }
    // Needed before the pseudo group and ReadDMSGroups, as both hand these rights to the groups
    // they create.
    io.GtDefaultAccess(defaultrights);
    defaultcode = cvText(Text(1015).c_str());
    // The default rights take part as a group of their own, so they are edited, copied and saved
    // in the same lists until WriteAccessFiles splits them off.
    auto* pseudo = new cvGroupAccess(defaultcode, defaultrights, 0);
    pseudo->StDescription(Text(1016).c_str());
    groups.add(*pseudo);
    ReadDMSGroups();

    // The list shows the groups in the array's order, so that an entry's
    // index is its group's index.
    for (int i = 0; i < groups.getItemsInContainer(); ++i)
        grouplist->InsertString(EntryTextFor(*groups.GtGroup(i)).c_str(), i);

    const HINSTANCE module = menumodule != nullptr ? menumodule->hInstance : nullptr;
    if (const HMENU menu = LoadMenu(module, "COMMANDS"); menu != nullptr) {
        int popupCounter = 0;
        entries.FillFromMenu(menu, 0, 0, popupCounter);
        // No window took this menu over, so it must be destroyed here; entries holds only numbers
        // and texts, not the handle.
        DestroyMenu(menu);
    }
    entries.AddOtherRights();
    for (int i = 0; i < entries.Count(); ++i)
        rightslist->AddString(entries.Text(i).c_str());
    // Selecting from code sends no CBN_SELCHANGE, so the first group has to be loaded by an
    // explicit call.
    grouplist->SetSelIndex(0);
    GtNewAccessRights(false);
}

void cvAccessRightsDlg::ReadDMSGroups()
{
    cvServices services;
    char record[groupRecordSize] = {};
    for (int mode = firstRecord; services.cvGetRecord(groupRecordKind, 1, mode, record, groupRecordSize) == 0;
         mode = nextRecord) {
        record[groupRecordSize - 1] = '\0';
        const std::string code(record, strnlen(record, groupDescriptionOffset));
        if (code.empty())
            continue;
        const char* text = record + groupDescriptionOffset;
        cvGroupAccess* group = groups.FindGroup(cvText(code.c_str()));
        // A group already read from the access file keeps its rights and only gains its
        // description; one not found there starts out following the defaults.
        if (group == nullptr) {
            group = new cvGroupAccess(cvText(code.c_str()), defaultrights, 1);
            groups.add(*group);
        }
        group->StDescription(text);
    }
}

std::string cvAccessRightsDlg::EntryTextFor(const cvGroupAccess& group) const
{
    std::string text = CodeOf(group.GtCode());
    if (group.GtUsesDefault() && !(group.GtCode() == defaultcode))
        text += defaultMarker + Text(1017);
    // Cutting the end spares the code, which GroupOfEntry needs: a code of 5 and the 5 spaces
    // leave 24 characters for string 1017.
    if (text.size() > longestEntryText)
        text.resize(longestEntryText);
    return text;
}

std::string cvAccessRightsDlg::EntryText(int entry) const
{
    const int len = grouplist->GetStringLen(entry);
    if (len < 0)
        return {};
    std::vector<char> text(static_cast<std::size_t>(len) + 1);
    grouplist->GetString(text.data(), entry);
    return text.data();
}

cvGroupAccess* cvAccessRightsDlg::GroupOfEntry(int entry) const
{
    std::string code = EntryText(entry);
    // "ABC", five spaces and string 1017 give back "ABC"; an entry without the marker is the code
    // itself.
    if (const std::size_t marker = code.find(defaultMarker); marker != std::string::npos)
        code.resize(marker);
    return groups.FindGroup(cvText(code.c_str()));
}

void cvAccessRightsDlg::ReadAndSetList(const cvGroupAccess& group)
{
    const cvText& rights = group.GtRights();
    entries.MarkFromRights(rights.GtTextPtr(), std::min(rights.GtTextStrLen(), cvRightsLength));
}

void cvAccessRightsDlg::DisplayAccessRights(bool trackChanges)
{
    const int top = static_cast<int>(SendMessage(rightslist->HWindow, LB_GETTOPINDEX, 0, 0));
    for (int i = 0; i < entries.Count(); ++i)
        rightslist->SetSel(i, entries.Entry(i).marked != 0);
    // LB_SETSEL may scroll an item into view, so the list's old position is put back.
    SendMessage(rightslist->HWindow, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    SendMessage(rightslist->HWindow, LB_SETCARETINDEX, static_cast<WPARAM>(top), 0);
    const int marked = entries.MarkedCount();
    // A click either adds marks or removes them, never both, so an equal count means nothing
    // changed. A real change also ends the group's use of the defaults.
    if (trackChanges && marked != lastmarked) {
        groupchanged = true;
        groupusesdefault = false;
    }
    // Updated on untracked redraws too, since the next click is measured against it.
    lastmarked = marked;
}

void cvAccessRightsDlg::ShowDefaultMarks()
{
    // Taken from the pseudo group rather than defaultrights, so that defaults saved earlier in
    // this dialog show at once.
    if (cvGroupAccess* pseudo = groups.FindGroup(defaultcode))
        ReadAndSetList(*pseudo);
    DisplayAccessRights(false);
}

void cvAccessRightsDlg::GtNewAccessRights(bool ask)
{
    const int selected = grouplist->GetSelIndex();
    // Choosing the current group again must not reload it, as that would drop its unsaved marks.
    if (selected == currentgroup || selected < 0)
        return;
    if (currentgroup >= 0 && groupchanged) {
        SaveOldAccess(ask);
        // SaveOldAccess selects the old group's entry again after rewriting it, so the new choice
        // has to be restored.
        grouplist->SetSelIndex(selected);
    }
    cvGroupAccess* group = GroupOfEntry(selected);
    if (group != nullptr) {
        description->SetText(group->GtDescription().GtTextPtr() != nullptr ? group->GtDescription().GtTextPtr() : "");
        groupusesdefault = false;
        if (group->GtUsesDefault()) {
            ShowDefaultMarks();
            groupusesdefault = true;
        } else {
            ReadAndSetList(*group);
            DisplayAccessRights(false);
        }
    }
    groupchanged = false;
    currentgroup = selected;
}

void cvAccessRightsDlg::SaveOldAccess(bool ask)
{
    const std::string entry = EntryText(currentgroup);
    if (ask && MessageBox(HWindow, Text(1010).c_str(), entry.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!groupchanged)
        return;
    cvGroupAccess* group = GroupOfEntry(currentgroup);
    if (group == nullptr)
        return;
    // From here on, closing the dialog leads to writing the files; this method itself changes only
    // the group in memory.
    savetoclose = true;
    groupchanged = false;
    group->StRights(entries.RightsFromMarks(groupusesdefault));
    group->StUsesDefault(groupusesdefault ? 1 : 0);
    // The entry is replaced because its default marker may have come or gone. Inserting at the
    // same index keeps list and array in step, and the group had to be found before this, through
    // the old text.
    grouplist->DeleteString(currentgroup);
    grouplist->InsertString(EntryTextFor(*group).c_str(), currentgroup);
    grouplist->SetSelIndex(currentgroup);
    if (!ask)
        cvMessage().cvShowMessage(1000, 1023, MB_OK | MB_ICONINFORMATION);
}

cvText cvAccessRightsDlg::MarkedRights() const
{
    if (groupusesdefault) {
        // Marks cover only rights that have an entry; the pseudo group's own string also keeps the
        // bits of the others.
        if (const cvGroupAccess* pseudo = groups.FindGroup(defaultcode))
            return cvText(pseudo->GtRights(), cvRightsLength);
    }
    return entries.RightsFromMarks(false);
}

void cvAccessRightsDlg::ChgGroupFocus(TMessage& msg)
{
    if (HIWORD(msg.WParam) == CBN_SELCHANGE)
        GtNewAccessRights(true);
}

void cvAccessRightsDlg::ChangeTheRights(TMessage& msg)
{
    if (HIWORD(msg.WParam) != LBN_SELCHANGE)
        return;
    std::vector<bool> selected(static_cast<std::size_t>(entries.Count()));
    // The code reads the whole selection and leaves it to ApplyClick to find the item that
    // changed. An LB_ERR result is negative and counts as not selected.
    for (int i = 0; i < entries.Count(); ++i)
        selected[static_cast<std::size_t>(i)] = SendMessage(rightslist->HWindow, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0;
    entries.ApplyClick(selected);
    DisplayAccessRights(true);
}

void cvAccessRightsDlg::SaveGroupRights(TMessage&) { SaveOldAccess(false); }

void cvAccessRightsDlg::UseDefaultRights(TMessage&)
{
    if (groupusesdefault)
        return;
    ShowDefaultMarks();
    groupusesdefault = true;
    groupchanged = true;
}

void cvAccessRightsDlg::CopyGroupRights(TMessage&)
{
    int chosen = -1;
    cvCopyAccessDlg copy(this, grouplist, chosen, currentgroup);
    copy.Execute();
    if (chosen < 0)
        return;
    if (cvGroupAccess* from = GroupOfEntry(chosen)) {
        ReadAndSetList(*from);
        DisplayAccessRights(false);
    }
    // Copied rights belong to the group itself, and groupchanged is set by hand because the redraw
    // above does not track changes. The group's stored rights change only on a save.
    groupusesdefault = false;
    groupchanged = true;
}

void cvAccessRightsDlg::RestoreGroupRights(TMessage&)
{
    const int group = currentgroup;
    // With no current group, GtNewAccessRights loads the entry afresh instead of returning early,
    // and the cleared flag keeps it from saving the edits. This brings back the state last saved
    // in this dialog, which may be newer than that on disk.
    currentgroup = -1;
    groupchanged = false;
    grouplist->SetSelIndex(group);
    GtNewAccessRights(false);
}

void cvAccessRightsDlg::NoGroupRights(TMessage&)
{
    entries.MarkAll(false);
    DisplayAccessRights(false);
    groupchanged = true;
}

void cvAccessRightsDlg::AllGroupRights(TMessage&)
{
    entries.MarkAll(true);
    DisplayAccessRights(false);
    groupchanged = true;
}

void cvAccessRightsDlg::ShowRightsHelp(TMessage&) { cvGlobal::CallForHelp(HWindow, HELP_CONTEXT, rightsHelp); }

void cvAccessRightsDlg::ViewAsGroup(TMessage&)
{
    cvGroupAccess* group = GroupOfEntry(currentgroup);
    // Unsaved marks count here, so a change can be previewed before it is saved.
    cvMenuPreviewDlg preview(this, group != nullptr ? CodeOf(group->GtCode()) : std::string(), MarkedRights());
    preview.Execute();
}

void cvAccessRightsDlg::SaveAndExit(TMessage&)
{
    if (groupchanged)
        SaveOldAccess(true);
    // Declining the last question does not undo earlier saves: if one was made, the files are
    // still to be written.
    if (savetoclose) {
        // The dialog may have been reached without the menu (a service
        // icon); the save asks again.
        if (!cvGlobal::DoIHaveAccess(cvAccessRightsRight))
            cvMessage().cvShowMessage(1000, 1029, MB_OK | MB_ICONEXCLAMATION);
        else
            WriteAccessFiles();
    }
    CloseWindow(IDOK);
}

void cvAccessRightsDlg::WriteAccessFiles()
{
    cvDiskIO io;
    bool defaultsWritten = true;
    // Runs from the end so that removing an entry does not move those still to be visited. Groups
    // that follow the defaults are left out of the file; ReadDMSGroups gives them the defaults
    // again next time. The array no longer matches the group list after this, so the dialog has to
    // close.
    for (int i = groups.getItemsInContainer() - 1; i >= 0; --i) {
        cvGroupAccess* group = groups.GtGroup(i);
        if (group->GtCode() == defaultcode) {
            defaultsWritten = io.StDefaultAccess(group->GtRights()) == 0;
            groups.detach(i, TShouldDelete::Delete);
        } else if (group->GtUsesDefault()) {
            groups.detach(i, TShouldDelete::Delete);
        }
    }
    if (!defaultsWritten)
        Warn(1020);
    bool groupsWritten = false;
    if (const HFILE file = io.OpenAccessFile(0, 1); file != HFILE_ERROR) {
        // The data is flushed before the rename, so that the new file's contents are written out
        // before it takes the old one's place.
        groupsWritten = groups.cvSave(file) == 0 && PdFlushFile(file);
        _lclose(file);
    }
    if (!groupsWritten)
        Warn(1021);
    // The rename waits until both writes have succeeded, so that new defaults are not paired with
    // old groups or the reverse.
    if (defaultsWritten && groupsWritten) {
        if (io.RenameAccessFiles() != 0)
            Warn(1022);
        else
            saved = true;
    }
}

// ---------------------------------------------------------------- copy dialog

cvCopyAccessDlg::cvCopyAccessDlg(TWindow* parent, TComboBox* groupList, int& result, int currentGroup)
    : TDialog(parent, "dtCopyRights"), grouplist(groupList), result(result), currentgroup(currentGroup)
{
    copylist = new TListBox(this, IDC_COPYLIST);
    // Cancel leaves this value; only Ok replaces it.
    result = -1;
}

const TResponseTable& cvCopyAccessDlg::GetResponseTable() const
{
    static const TResponseTable table(TDialog::GetResponseTable(), {
        OnChild(IDC_COPYHELP, &cvCopyAccessDlg::ShowCopyHelp),
    });
    return table;
}

void cvCopyAccessDlg::SetupWindow()
{
    TDialog::SetupWindow();
    cvPlaceDialog(HWindow);
    SetWindowText(HWindow, Text(1025).c_str());
    Label(HWindow, IDOK, 250);
    Label(HWindow, IDCANCEL, 251);
    Label(HWindow, IDC_COPYHELP, 253);
    for (int i = 0; i < grouplist->GetCount(); ++i) {
        if (i == currentgroup)
            continue;
        std::vector<char> text(static_cast<std::size_t>(std::max(grouplist->GetStringLen(i), 0)) + 1);
        grouplist->GetString(text.data(), i);
        const std::string entry = text.data();
        // Groups that follow the defaults have no rights of their own to copy. The search starts
        // at 1, as a marker follows a code of at least one character.
        if (entry.size() > 1 && entry.find(defaultMarker, 1) != std::string::npos)
            continue;
        copylist->AddString(entry.c_str());
    }
    copylist->SetSelIndex(0);
}

void cvCopyAccessDlg::Ok(TMessage& msg)
{
    const int selected = copylist->GetSelIndex();
    if (selected >= 0) {
        std::vector<char> text(static_cast<std::size_t>(std::max(copylist->GetStringLen(selected), 0)) + 1);
        copylist->GetString(text.data(), selected);
        // Indexes differ between the lists because entries were left out, so the choice is matched
        // by text: with A, B, C and B current, C is item 1 here but gives result 2.
        for (int i = 0; i < grouplist->GetCount(); ++i) {
            std::vector<char> entry(static_cast<std::size_t>(std::max(grouplist->GetStringLen(i), 0)) + 1);
            grouplist->GetString(entry.data(), i);
            if (std::strcmp(entry.data(), text.data()) == 0) {
                result = i;
                break;
            }
        }
    }
    TDialog::Ok(msg);
}

void cvCopyAccessDlg::ShowCopyHelp(TMessage&) { cvGlobal::CallForHelp(HWindow, HELP_CONTEXT, rightsHelp); }

// ---------------------------------------------------------------- preview

cvMenuPreviewDlg::cvMenuPreviewDlg(TWindow* parent, const std::string& groupCode, const cvText& rights)
    : TDialog(parent, "dtMenuPreview"), groupcode(groupCode), rights(rights, cvRightsLength)
{
}

void cvMenuPreviewDlg::SetupWindow()
{
    TDialog::SetupWindow();
    SetWindowText(HWindow, (Text(1027) + " " + groupcode).c_str());
    Label(HWindow, IDC_PREVIEWTEXT, 1028);
    Label(HWindow, IDOK, 250);
    // The window owns its bar and destroys it with itself.
    if (const HMENU menu = cvGlobalMenu::menuarray.BuildMenu(&rights); menu != nullptr) {
        SetMenu(HWindow, menu);
        // The bar takes room from the client area: grow by its height.
        RECT r;
        GetWindowRect(HWindow, &r);
        MoveWindow(HWindow, r.left, r.top, r.right - r.left, r.bottom - r.top + GetSystemMetrics(SM_CYMENU), FALSE);
    }
    // Placed last, since the added bar height changes the window's size.
    cvPlaceDialog(HWindow);
}

// ---------------------------------------------------------------- entry point

int cvRunAccessRights(TWindow* parent, TApplication* menuModule, HWND menuOwner)
{
    if (!cvGlobal::DoIHaveAccess(cvAccessRightsRight)) {
        cvMessage().cvShowMessage(1000, 1029, MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    cvAccessRightsDlg dialog(parent, menuModule);
    const int result = dialog.Execute();
    // Only files that were put in place count here. The rights are read first so that the menu
    // handle fetched next reflects them.
    if (dialog.Saved()) {
        ReadUserInformation(1);
        if (menuOwner != nullptr)
            SetMenu(menuOwner, cvGlobal::cvGetMenuHandle(0));
    }
    return result;
}
