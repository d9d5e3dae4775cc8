/*
 * Runs the dialogs for creating, opening and managing alias lists and for editing one alias
 * object. Each dialog keeps a reference to the caller's data, fills its controls in SetupWindow
 * once the base class has set up the window, and writes back only in Ok, so a cancelled dialog
 * leaves that data as it was. The managers dialog works on a private copy of the array, which its
 * handlers change as the user clicks. The dialogs choose names and owners but save no list
 * themselves.
 */
#include "alias/aliasdlg.h"

#include "alias/aliasids.h"
#include "alias/aliassave.h"
#include "core/cvdiskio.h"
#include "core/dtglob.h"
#include "core/dtstring.h"
#include "dialogs/dlgplace.h"
#include "dms/cvserv.h"
#include "look/cvchgico.h"
#include "objects/cvcomico.h"
#include "platform/win/dosruntime.h"
#include "platform/win/msgbox.h"
#include "platform/win/winhelp.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

constexpr int userRecordKind = 2;
constexpr int userRecordSize = 252;
constexpr int userCodeSize = 9;
constexpr int firstRecord = 4;
constexpr int nextRecord = 1;
constexpr int descriptionSize = 128;
constexpr int changePictureRight = 120;
constexpr DWORD aliasListHelp = 2029;
constexpr DWORD managersHelp = 2030;
constexpr DWORD aliasPropertiesHelp = 2034;

std::string Text(int id) { return cvStrings().cvGetStringCopy(id); }

void SetTexts(HWND dialog, std::initializer_list<std::pair<int, int>> controlAndId)
{
    for (auto [control, id] : controlAndId)
        SetDlgItemText(dialog, control, Text(id).c_str());
}

std::string Str(const cvText& t) { return t.GtTextPtr() != nullptr ? t.GtTextPtr() : ""; }

// Returns at most maxChars characters: the buffer has one more place for the terminator, which
// GetDlgItemText counts in its size, and the result is cut at the first zero character.
std::string ItemText(HWND dialog, int id, int maxChars)
{
    std::string text(static_cast<std::size_t>(maxChars) + 1, '\0');
    GetDlgItemText(dialog, id, text.data(), maxChars + 1);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// A negative length, as a list box gives for an index it does not have, becomes an empty string.
std::string ListText(TListBox& list, int index)
{
    const int length = list.GetStringLen(index);
    if (length < 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    list.GetString(text.data(), index);
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::string Lower(std::string s)
{
    // The cast matters because tolower is undefined for the negative values a signed char can
    // hold.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// Steps through the user records until cvGetRecord returns non-zero, so an error part way ends the
// list with the codes read so far. Empty codes and repeats are left out; searching the vector
// itself keeps the order of the records.
std::vector<std::string> cvDmsUserCodes()
{
    std::vector<std::string> codes;
    cvServices services;
    char record[userRecordSize] = {};
    for (int mode = firstRecord; services.cvGetRecord(userRecordKind, 1, mode, record, userRecordSize) == 0;
         mode = nextRecord) {
        // Takes at most 8 characters, so a code that fills its field without a terminator does not
        // run into the next one.
        const std::string code(record, strnlen(record, userCodeSize - 1));
        if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
    }
    return codes;
}

// Spaces around the stem go as well: " team .old" is cut to " team ", trimmed to "team" and
// returned as "team.als", while ".als" or blanks alone give an empty string.
std::string cvAliasListNameOf(const std::string& typed)
{
    std::string stem = typed.substr(0, typed.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    stem.erase(0, std::min(stem.find_first_not_of(' '), stem.size()));
    return stem.empty() ? std::string() : stem + cvAliasListExtension;
}

// ---------------------------------------------------------------- new list

cvNewAliasDlg::cvNewAliasDlg(TWindow* parent, cvText& ownerText, cvText& nameText)
    : TDialog(parent, "cvNewAliasList"), owner(ownerText), name(nameText)
{
    owners = new TComboBox(this, IDC_NEWALIASOWNER, 9);
}

const TResponseTable& cvNewAliasDlg::GetResponseTable() const
{
    static const TResponseTable table(TDialog::GetResponseTable(), {
        OnChild(IDC_NEWALIASHELP, &cvNewAliasDlg::HelpButton),
    });
    return table;
}

void cvNewAliasDlg::SetupWindow()
{
    TDialog::SetupWindow();
    SetWindowText(HWindow, Text(1060).c_str());
    SetTexts(HWindow, {{IDC_NEWALIASOWNERLABEL, 1061}, {IDC_NEWALIASNAMELABEL, 1062}, {IDOK, 250}, {IDCANCEL, 251},
                       {IDC_NEWALIASHELP, 253}});
    for (const std::string& code : cvDmsUserCodes())
        owners->AddString(code.c_str());
    // An owner the DMS does not list gives a negative index, and the first user is selected
    // instead.
    const int current = owners->FindExactString(Str(owner).c_str(), -1);
    owners->SetSelIndex(current >= 0 ? current : 0);
    // A name of eight characters, as the lists of other desktops have.
    SendDlgItemMessage(HWindow, IDC_NEWALIASNAME, EM_LIMITTEXT, 12, 0);
    // The limit of 12 leaves room for eight characters and ".als"; it restrains typing, not the
    // text set here.
    SetDlgItemText(HWindow, IDC_NEWALIASNAME, Str(name).c_str());
    cvPlaceDialog(HWindow);
}

// An empty name skips every check and closes with OK, leaving name empty. Otherwise it must be a
// valid list name, and if a readable list already has it, the chosen owner must match the stored
// one and the user must agree to go on. A return without CloseWindow keeps the dialog open for
// another try.
void cvNewAliasDlg::Ok(TMessage&)
{
    const std::string chosen = cvAliasListNameOf(ItemText(HWindow, IDC_NEWALIASNAME, 64));
    const int index = owners->GetSelIndex();
    // Without a selection the owner passed in by the caller stands.
    const std::string newOwner = index >= 0 ? ListText(*owners, index) : Str(owner);
    if (!chosen.empty()) {
        if (!cvIsAliasListName(chosen.c_str())) {
            cvMessage().cvShowMessage(1610, 1614, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        cvText existingOwner;
        if (cvReadAliasOwner(chosen.c_str(), existingOwner) == 0) {
            if (Str(existingOwner) != newOwner) {
                if (cvMessage().cvShowMessage(1577, 1578, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL)
                    CloseWindow(IDCANCEL);
                return;
            }
            // Anything but Yes gives up the whole dialog, not just the name.
            if (cvMessage().cvShowMessage(1607, 1608, MB_YESNO | MB_ICONQUESTION) != IDYES) {
                CloseWindow(IDCANCEL);
                return;
            }
        }
    }
    owner.StTextStr(newOwner.c_str());
    name = cvText(chosen.c_str());
    CloseWindow(IDOK);
}

void cvNewAliasDlg::HelpButton(TMessage&) { cvGlobal::CallForHelp(HWindow, HELP_CONTEXT, aliasListHelp); }

// ---------------------------------------------------------------- open

cvOpenAliasDlg::cvOpenAliasDlg(TWindow* parent, cvText& nameText, const std::string& userCode, bool systemManager)
    : TDialog(parent, "cvEditAlias"), name(nameText), user(userCode), sysmgr(systemManager)
{
    lists = new TListBox(this, IDC_OPENALIASLIST);
}

void cvOpenAliasDlg::SetupWindow()
{
    TDialog::SetupWindow();
    SetWindowText(HWindow, Text(1065).c_str());
    SetTexts(HWindow, {{IDC_OPENALIASLABEL, 1066}, {IDOK, 250}, {IDCANCEL, 251}});
    const std::string pattern = cvDeskText::WithBackslash(cvDeskText::Str(cvGlobal::DeskDir)) + "*.als";
    find_t entry;
    // Directories are skipped, and so are matches that cvIsAliasListName refuses, since
    // cvAddAliasIcons and cvSaveAliasListFile turn such names down.
    for (unsigned r = _dos_findfirst(pattern.c_str(), _A_NORMAL | _A_ARCH, &entry); r == 0; r = _dos_findnext(&entry))
        if ((entry.attrib & _A_SUBDIR) == 0 && cvIsAliasListName(entry.name))
            lists->AddString(Lower(entry.name).c_str());
    lists->SetSelIndex(0);
    cvPlaceDialog(HWindow);
}

// Opening needs a readable list and one of three things: the user owns it, is a system manager or
// is among its managers. An unreadable list gets the same message as a refused one, and OK there
// leaves the dialog open to pick another.
void cvOpenAliasDlg::Ok(TMessage&)
{
    const int index = lists->GetSelIndex();
    if (index < 0)
        return;
    const std::string chosen = ListText(*lists, index);
    cvText owner;
    cvManagerDetailArray managers;
    const bool readable = cvReadAliasOwner(chosen.c_str(), owner, &managers) == 0;
    if (!readable || (Str(owner) != user && !sysmgr && managers.FindManager(user.c_str()) == nullptr)) {
        if (cvMessage().cvShowMessage(1575, 1576, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL)
            CloseWindow(IDCANCEL);
        return;
    }
    name = cvText(chosen.c_str());
    CloseWindow(IDOK);
}

// ---------------------------------------------------------------- managers

cvAliasManagers::cvAliasManagers(TWindow* parent, cvManagerDetailArray& list)
    : TDialog(parent, "cvManagerList"), managers(list)
{
    users = new TListBox(this, IDC_USERSLIST);
    chosen = new TListBox(this, IDC_MANAGERSLIST);
    // Copies each manager into a new object owned by edited, so changes and removals do not reach
    // the caller's array before Ok.
    for (int i = 0; i < managers.cvGetTotal(); ++i)
        if (const cvManagerDetail* m = managers.GtManager(i))
            edited.add(*new cvManagerDetail(m->GtName().GtTextPtr(), m->CanCreate(), m->CanModify(), m->CanDelete()));
}

const TResponseTable& cvAliasManagers::GetResponseTable() const
{
    static const TResponseTable table(TDialog::GetResponseTable(), {
        OnChild(IDC_ADDMANAGER, &cvAliasManagers::AddManager),
        OnChild(IDC_REMOVEMANAGER, &cvAliasManagers::RemoveManager),
        OnChild(IDC_MANAGERSLIST, &cvAliasManagers::ManagerChosen),
        OnChild(IDC_MAYCREATE, &cvAliasManagers::RightChanged),
        OnChild(IDC_MAYMODIFY, &cvAliasManagers::RightChanged),
        OnChild(IDC_MAYDELETE, &cvAliasManagers::RightChanged),
        OnChild(IDC_MANAGERSHELP, &cvAliasManagers::HelpButton),
    });
    return table;
}

void cvAliasManagers::SetupWindow()
{
    TDialog::SetupWindow();
    SetWindowText(HWindow, Text(1057).c_str());
    SetTexts(HWindow, {{IDC_USERSLABEL, 1058}, {IDC_MANAGERSLABEL, 1059}, {IDC_ADDMANAGER, 1050},
                       {IDC_REMOVEMANAGER, 1051}, {IDC_MAYCREATE, 1052}, {IDC_MAYMODIFY, 1053},
                       {IDC_MAYDELETE, 1054}, {IDOK, 250}, {IDCANCEL, 251}, {IDC_MANAGERSHELP, 253}});
    // Users who are managers already are left out here, and AddManager and RemoveManager move a
    // code from one list box to the other, so it does not stand in both.
    for (const std::string& code : cvDmsUserCodes())
        if (edited.FindManager(code.c_str()) == nullptr)
            users->AddString(code.c_str());
    for (int i = 0; i < edited.cvGetTotal(); ++i)
        chosen->AddString(Str(edited.GtManager(i)->GtName()).c_str());
    users->SetSelIndex(0);
    chosen->SetSelIndex(0);
    ShowRights();
    cvPlaceDialog(HWindow);
}

// Looks the manager up by the text of the selected line rather than by its index, so the list box
// and edited may be ordered differently. The pointer belongs to edited; it is null when nothing is
// selected.
cvManagerDetail* cvAliasManagers::Selected()
{
    const int index = chosen->GetSelIndex();
    return index >= 0 ? edited.FindManager(ListText(*chosen, index).c_str()) : nullptr;
}

// With no manager selected the boxes are cleared; they are disabled only when the manager list is
// empty.
void cvAliasManagers::ShowRights()
{
    const cvManagerDetail* m = Selected();
    const std::pair<int, int> boxes[] = {{IDC_MAYCREATE, m != nullptr && m->CanCreate()},
                                         {IDC_MAYMODIFY, m != nullptr && m->CanModify()},
                                         {IDC_MAYDELETE, m != nullptr && m->CanDelete()}};
    for (auto [id, on] : boxes) {
        CheckDlgButton(HWindow, id, on ? BST_CHECKED : BST_UNCHECKED);
        EnableWindow(GetDlgItem(HWindow, id), chosen->GetCount() > 0);
    }
}

void cvAliasManagers::AddManager(TMessage&)
{
    const int index = users->GetSelIndex();
    if (index < 0)
        return;
    const std::string code = ListText(*users, index);
    edited.add(*new cvManagerDetail(code.c_str()));
    users->DeleteString(index);
    // The entry that moved up takes the selection, or the last one when the end was removed:
    // deleting index 2 of 3 selects 1, and deleting the only entry gives -1, no selection.
    users->SetSelIndex(std::min(index, users->GetCount() - 1));
    // AddString returns where the entry landed, which need not be the end in a sorted list box.
    chosen->SetSelIndex(chosen->AddString(code.c_str()));
    ShowRights();
}

void cvAliasManagers::RemoveManager(TMessage&)
{
    const int index = chosen->GetSelIndex();
    cvManagerDetail* m = Selected();
    if (m == nullptr)
        return;
    // Must come before detach, which deletes the manager whose name is read here.
    users->SetSelIndex(users->AddString(Str(m->GtName()).c_str()));
    edited.detach(*m, TShouldDelete::Delete);
    chosen->DeleteString(index);
    chosen->SetSelIndex(std::min(index, chosen->GetCount() - 1));
    ShowRights();
}

void cvAliasManagers::ManagerChosen(TMessage& msg)
{
    // A list box may also report focus changes and double clicks; only a new selection changes the
    // rights to show.
    if (HIWORD(static_cast<DWORD>(msg.WParam)) == LBN_SELCHANGE)
        ShowRights();
}

// Stores all three boxes into the selected manager of edited at each click, so switching to
// another manager loses nothing.
void cvAliasManagers::RightChanged(TMessage&)
{
    cvManagerDetail* m = Selected();
    if (m == nullptr)
        return;
    m->SetCreate(IsDlgButtonChecked(HWindow, IDC_MAYCREATE) ? 1 : 0);
    m->SetModify(IsDlgButtonChecked(HWindow, IDC_MAYMODIFY) ? 1 : 0);
    m->SetDelete(IsDlgButtonChecked(HWindow, IDC_MAYDELETE) ? 1 : 0);
}

// Moves the objects instead of copying them: each detail is detached from edited without being
// deleted and added to the emptied managers, which owns it from then on. Index 0 serves until
// edited is empty, because each detach shortens it. Managers without rights are passed on too;
// cvReadAliasManagers drops them when the saved list is read.
void cvAliasManagers::Ok(TMessage& msg)
{
    managers.flush(TShouldDelete::Delete);
    while (edited.cvGetTotal() > 0) {
        cvManagerDetail* m = edited.GtManager(0);
        edited.detach(*m, TShouldDelete::NoDelete);
        managers.add(*m);
    }
    TDialog::Ok(msg);
}

void cvAliasManagers::HelpButton(TMessage&) { cvGlobal::CallForHelp(HWindow, HELP_CONTEXT, managersHelp); }

// ---------------------------------------------------------------- alias properties

cvAliasPropDlg::cvAliasPropDlg(TWindow* parent, cvCommonIcon& edited) : TDialog(parent, "AliasProps"), object(edited)
{
    // Registered before the dialog window is created, because its picture control needs the window
    // class.
    cvBitmapControl::RegisterControlClass(nullptr);
    image = new cvBitmapControl(this, IDC_ALIASIMAGE, edited.GtBmapDisk(), edited.GetIconNumber());
}

const TResponseTable& cvAliasPropDlg::GetResponseTable() const
{
    static const TResponseTable table(TDialog::GetResponseTable(), {
        OnChild(IDC_ALIASCHANGEICON, &cvAliasPropDlg::ChangeIconButton),
        OnChild(IDC_ALIASHELP, &cvAliasPropDlg::HelpButton),
    });
    return table;
}

void cvAliasPropDlg::SetupWindow()
{
    TDialog::SetupWindow();
    SetWindowText(HWindow, Text(525).c_str());
    SetTexts(HWindow, {{IDC_ALIASDESCLABEL, 526}, {IDC_ALIASLISTLABEL, 527}, {IDC_ALIASIDLABEL, 528},
                       {IDC_ALIASTYPELABEL, 529}, {IDOK, 250}, {IDCANCEL, 251}, {IDC_ALIASCHANGEICON, 252},
                       {IDC_ALIASHELP, 253}});
    SendDlgItemMessage(HWindow, IDC_ALIASDESC, EM_LIMITTEXT, descriptionSize, 0);
    SetDlgItemText(HWindow, IDC_ALIASDESC, object.GtIconText() != nullptr ? object.GtIconText() : "");
    SetDlgItemText(HWindow, IDC_ALIASLISTNAME, object.GtAliasListName() != nullptr ? object.GtAliasListName() : "");
    SetDlgItemText(HWindow, IDC_ALIASID, std::to_string(object.GtAliasId()).c_str());
    // The type names are strings numbered from 320, so type 3 shows string 323.
    SetDlgItemText(HWindow, IDC_ALIASTYPE, Text(320 + object.GtIconType()).c_str());
    if (!cvGlobal::DoIHaveAccess(changePictureRight))
        ShowWindow(GetDlgItem(HWindow, IDC_ALIASCHANGEICON), SW_HIDE);
    cvPlaceDialog(HWindow);
}

void cvAliasPropDlg::ChangeIconButton(TMessage&)
{
    // Works on the picture held by the control; object gets it in Ok, so Cancel still drops the
    // change.
    if (cvRunChangeIcon(this, image->GtPicture()))
        image->ReDisplay();
}

void cvAliasPropDlg::HelpButton(TMessage&) { cvGlobal::CallForHelp(HWindow, HELP_CONTEXT, aliasPropertiesHelp); }

// Reads the controls before TDialog::Ok, which closes the window and with it the text field.
void cvAliasPropDlg::Ok(TMessage& msg)
{
    object.StTextStr(ItemText(HWindow, IDC_ALIASDESC, descriptionSize).c_str());
    const cvBitmap& picture = image->GtPicture();
    object.StBmapDisk(picture.GtBmapDisk(), picture.GetIconNumber());
    TDialog::Ok(msg);
}
