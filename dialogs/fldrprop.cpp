/*
 * Edits a folder's look and its alias list through working copies. The constructor copies colour
 * and spacing out of the folder and gives the picture control its own starting picture; the
 * handlers change those copies and keep the edit fields, spin bars and colour sample in step. Ok
 * cleans the fields once more, writes the values to the folder and swaps the icons of the old
 * alias list for those of the new one. The main folder has no editable name or picture here, so
 * both setting up and storing treat it apart.
 */
#include "dialogs/fldrprop.h"

#include "alias/aliasids.h"
#include "alias/aliaslst.h"
#include "core/cvdiskio.h"
#include "core/dtglob.h"
#include "core/dtmsgs.h"
#include "core/dtstring.h"
#include "dialogs/dlgplace.h"
#include "dialogs/numfield.h"
#include "look/controlclass.h"
#include "look/cvchgico.h"
#include "look/iconclrs.h"
#include "objects/cvfolder.h"
#include "objects/kindfactory.h"
#include "platform/win/commdlg.h"
#include "platform/win/cursor.h"
#include "platform/win/dosruntime.h"
#include "platform/win/gdi.h"
#include "platform/win/winhelp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

constexpr int spaceMin = 5;
constexpr int spaceMax = 512;
constexpr int descriptionSize = 127;
constexpr int changePictureRight = 120;
constexpr DWORD folderHelp = 2000;
// Eight blanks make the visible combo box entry that means no alias list; ChosenList turns it back
// into an empty string.
constexpr char blankEntry[] = "        ";
constexpr char sampleClass[] = "colorsamp";

std::string Text(int id) { return cvStrings().cvGetStringCopy(id); }

std::string ItemText(HWND dialog, int id, int maxChars)
{
    // One character more than asked for leaves room for the ending zero; the text is then cut at
    // the first zero.
    std::string text(static_cast<std::size_t>(maxChars) + 1, '\0');
    GetDlgItemText(dialog, id, text.data(), maxChars + 1);
    text.resize(std::strlen(text.c_str()));
    return text;
}

void ShowSpace(HWND dialog, int id, int value)
{
    char text[16];
    // Pads to three places, so 5 shows as two blanks and a 5. cvCleanRangeField accepts blanks and
    // does not rewrite such a field.
    std::snprintf(text, sizeof text, "%3d", value);
    SetDlgItemText(dialog, id, text);
}

// Compares without regard to case, as DOS file names require; a null name matches nothing.
bool SameName(const std::string& a, const char* b) { return b != nullptr && strcasecmp(a.c_str(), b) == 0; }

} // namespace

// ---------------------------------------------------------------- the sample

cvFolderBackground::cvFolderBackground(TWindow* parent, int resourceId, COLORREF colour)
    : TControl(parent, resourceId), samplecolor(colour)
{
}

LPSTR cvFolderBackground::GetClassName() { return const_cast<LPSTR>(sampleClass); }

BOOL cvFolderBackground::RegisterControlClass(HINSTANCE instance)
{
    // Without CS_DBLCLKS Windows would not send the double click message that opens the colour
    // chooser.
    return cvRegisterControlClass(instance, sampleClass, COLOR_WINDOW, CS_DBLCLKS);
}

const TResponseTable& cvFolderBackground::GetResponseTable() const
{
    static const TResponseTable table(TControl::GetResponseTable(), {
        OnMessage(WM_LBUTTONDBLCLK, &cvFolderBackground::WMLButtonDblClk),
    });
    return table;
}

// Calls TWindow's version by name, passing over TControl's, because this control draws itself in
// Paint.
void cvFolderBackground::WMPaint(TMessage& msg) { TWindow::WMPaint(msg); }

void cvFolderBackground::Paint(HDC dc, PAINTSTRUCT& ps)
{
    // The default colour is the class background: the system window colour.
    if (samplecolor == cvDefaultFolderColor)
        return;
    // The nearest colour the device can show gives an even fill instead of a dithered one.
    HBRUSH brush = CreateSolidBrush(GetNearestColor(dc, samplecolor));
    FillRect(dc, &ps.rcPaint, brush);
    DeleteObject(brush);
}

void cvFolderBackground::WMLButtonDblClk(TMessage&) { SendMessage(GetParent(HWindow), DM_CHANGEBGCOLOR, 0, 0); }

void cvFolderBackground::StSampleColor(COLORREF colour)
{
    samplecolor = colour;
    // Before the window exists the colour is just stored. The background has to be erased as well,
    // since Paint draws nothing for the default colour and the old one would stay visible.
    if (HWindow)
        InvalidateRect(HWindow, nullptr, TRUE);
}

// ---------------------------------------------------------------- the dialog

cvFolderPropDlg::cvFolderPropDlg(TWindow* parent, const char* resource, cvFolderIcon& edited, int addFlag)
    : TDialog(parent, resource), folder(edited), addflag(addFlag), colour(edited.GtFolderColor()),
      spacex(edited.GtFolderSpace().x), spacey(edited.GtFolderSpace().y)
{
    // Both window classes must be registered before Windows creates the controls that use them.
    cvBitmapControl::RegisterControlClass(nullptr);
    cvFolderBackground::RegisterControlClass(nullptr);
    // The controls are created with the dialog as parent, which owns and deletes them; the
    // pointers kept below are only for access.
    new TEdit(this, IDC_FLDRDESC, descriptionSize + 1);
    new TEdit(this, IDC_FLDRHOR, 5);
    new TEdit(this, IDC_FLDRVER, 5);
    horspin = new TScrollBar(this, IDC_FLDRHORSPIN);
    verspin = new TScrollBar(this, IDC_FLDRVERSPIN);
    aliaslists = new TComboBox(this, IDC_FLDRSHARE, 65);
    image = new cvBitmapControl(this, IDC_FLDRIMAGE, edited.GtBmapDisk(), edited.GetIconNumber());
    sample = new cvFolderBackground(this, IDC_FLDRSAMPLE, colour);
}

const TResponseTable& cvFolderPropDlg::GetResponseTable() const
{
    static const TResponseTable table(TDialog::GetResponseTable(), {
        OnChild(IDC_FLDRHOR, &cvFolderPropDlg::EdHorSpace),
        OnChild(IDC_FLDRVER, &cvFolderPropDlg::EdVerSpace),
        OnChild(IDC_FLDRCOLOR, &cvFolderPropDlg::NewBackgroundColor),
        OnMessage(DM_CHANGEBGCOLOR, &cvFolderPropDlg::ChangeBackgroundColor),
        OnChild(IDC_FLDRDEFCOLOR, &cvFolderPropDlg::DefaultBgColor),
        OnChild(IDC_FLDRCHANGEICON, &cvFolderPropDlg::cvChangeFolderIcon),
        OnChild(IDC_FLDRHELP, &cvFolderPropDlg::FldrPropHelp),
    });
    return table;
}

void cvFolderPropDlg::SetupWindow()
{
    TDialog::SetupWindow();
    SetWindowText(HWindow, Text(550).c_str());
    for (auto [id, stringId] : {std::pair{IDC_FLDRDESCLABEL, 551}, {IDC_FLDRSPACING, 552}, {IDC_FLDRHORLABEL, 553},
                                {IDC_FLDRVERLABEL, 554}, {IDOK, 250}, {IDCANCEL, 251}, {IDC_FLDRCHANGEICON, 252},
                                {IDC_FLDRCOLOR, 555}, {IDC_FLDRDEFCOLOR, 556}, {IDC_FLDRHELP, 253},
                                {IDC_FLDRSHARELABEL, 557}})
        SetDlgItemText(HWindow, id, Text(stringId).c_str());
    // For the main folder the name field, its picture and the change button are hidden; Ok makes
    // the same test and leaves name and picture alone.
    const bool mainFolder = folder.GtFolderNum() == cvMainFolderNumber;
    SetDlgItemText(HWindow, IDC_FLDRDESC, folder.GtIconText() != nullptr ? folder.GtIconText() : "");
    if (mainFolder) {
        // Comes after the loop above, which has just given this label its normal text.
        SetDlgItemText(HWindow, IDC_FLDRDESCLABEL, " ");
        ShowWindow(GetDlgItem(HWindow, IDC_FLDRDESC), SW_HIDE);
        ShowWindow(GetDlgItem(HWindow, IDC_FLDRIMAGE), SW_HIDE);
    }
    // Users without the right to change pictures still see the folder's picture but not the
    // button.
    if (mainFolder || !cvGlobal::DoIHaveAccess(changePictureRight))
        ShowWindow(GetDlgItem(HWindow, IDC_FLDRCHANGEICON), SW_HIDE);
    // A stored spacing outside 5 to 512 is brought into range before it is shown: 0 becomes 5 and
    // 600 becomes 512.
    spacex = std::clamp(spacex, spaceMin, spaceMax);
    spacey = std::clamp(spacey, spaceMin, spaceMax);
    // The ranges go first, because a scroll bar holds its position within the range it has at that
    // moment.
    horspin->SetRange(spaceMin, spaceMax);
    verspin->SetRange(spaceMin, spaceMax);
    horspin->SetPosition(spacex);
    verspin->SetPosition(spacey);
    ShowSpace(HWindow, IDC_FLDRHOR, spacex);
    ShowSpace(HWindow, IDC_FLDRVER, spacey);
    FillAliasLists();
    cvPlaceDialog(HWindow);
}

// Offers the alias list files of the desktop directory that no folder shows yet, plus this
// folder's own list and the blank entry, and selects the current one.
void cvFolderPropDlg::FillAliasLists()
{
    const std::string pattern = cvDeskText::WithBackslash(cvDeskText::Str(cvGlobal::DeskDir)) + "*.ALS";
    std::vector<std::string> names;
    find_t entry;
    for (unsigned r = _dos_findfirst(pattern.c_str(), _A_NORMAL | _A_ARCH, &entry); r == 0; r = _dos_findnext(&entry))
        if ((entry.attrib & _A_SUBDIR) == 0 && cvIsAliasListName(entry.name))
            names.emplace_back(entry.name);
    // A list is shown by one folder only.
    if (cvGlobal::MainFolder != nullptr)
        for (cvFolderIcon* shown : cvFolderTree(*cvGlobal::MainFolder, true))
            names.erase(std::remove_if(names.begin(), names.end(),
                                       [shown](const std::string& n) { return SameName(n, shown->GtAliasName()); }),
                        names.end());
    // The folder's own list is put back if it is absent, either because the search through the
    // folders took it out as in use or because its file was not found.
    const char* own = folder.GtAliasName();
    if (own != nullptr && std::none_of(names.begin(), names.end(), [own](const std::string& n) { return SameName(n, own); }))
        names.emplace_back(own);
    for (const std::string& name : names)
        aliaslists->AddString(name.c_str());
    aliaslists->AddString(blankEntry);
    // Searches the combo box itself and not names, so the selection is right whatever order the
    // box keeps its entries in.
    int selected = -1;
    for (int i = 0; own != nullptr && i < aliaslists->GetCount(); ++i) {
        std::string text(static_cast<std::size_t>(std::max(aliaslists->GetStringLen(i), 0)) + 1, '\0');
        aliaslists->GetString(text.data(), i);
        if (SameName(text.c_str(), own))
            selected = i;
    }
    // A folder without a list starts on the blank entry.
    if (selected < 0)
        selected = aliaslists->FindExactString(blankEntry, -1);
    aliaslists->SetSelIndex(selected);
}

std::string cvFolderPropDlg::ChosenList()
{
    const int index = aliaslists->GetSelIndex();
    if (index < 0)
        return {};
    // A negative length, as returned for an error, counts as 0, so the buffer has room for at
    // least the ending zero.
    std::string text(static_cast<std::size_t>(std::max(aliaslists->GetStringLen(index), 0)) + 1, '\0');
    aliaslists->GetString(text.data(), index);
    text.resize(std::strlen(text.c_str()));
    return text == blankEntry ? std::string() : text;
}

static int CleanSpace(HWND dialog, int id) { return cvCleanRangeField(dialog, id, spaceMin, spaceMax); }

void cvFolderPropDlg::EdHorSpace(TMessage& msg)
{
    // Waits until the field loses the focus. Cleaning at each key would turn the "1" of a
    // half-typed "120" into 5.
    if (HIWORD(static_cast<DWORD>(msg.WParam)) != EN_KILLFOCUS)
        return;
    spacex = CleanSpace(HWindow, IDC_FLDRHOR);
    horspin->SetPosition(spacex);
}

void cvFolderPropDlg::EdVerSpace(TMessage& msg)
{
    if (HIWORD(static_cast<DWORD>(msg.WParam)) != EN_KILLFOCUS)
        return;
    spacey = CleanSpace(HWindow, IDC_FLDRVER);
    verspin->SetPosition(spacey);
}

void cvFolderPropDlg::WMVScroll(TMessage& msg)
{
    // The order matters: the code is swapped first, the base class then moves the bar, and only
    // after that does the bar hold the new position to read.
    cvSpinUpCountsUp(msg);
    TDialog::WMVScroll(msg);
    const HWND bar = reinterpret_cast<HWND>(msg.LParam);
    // Both spin bars send their messages here; LParam holds the window of the bar that moved.
    if (bar == horspin->HWindow) {
        spacex = horspin->GetPosition();
        ShowSpace(HWindow, IDC_FLDRHOR, spacex);
    } else if (bar == verspin->HWindow) {
        spacey = verspin->GetPosition();
        ShowSpace(HWindow, IDC_FLDRVER, spacey);
    }
}

void cvFolderPropDlg::NewBackgroundColor(TMessage&)
{
    COLORREF custom[16];
    // The chooser works on a copy of the shared custom colours, so cancelling leaves the shared
    // array as it was.
    std::copy(std::begin(cvCustomClrArr), std::end(cvCustomClrArr), custom);
    CHOOSECOLOR cc;
    cc.hwndOwner = HWindow;
    // The default is a marker for the system window colour, so the chooser starts from that real
    // colour instead.
    cc.rgbResult = colour == cvDefaultFolderColor ? GetSysColor(COLOR_WINDOW) : colour;
    cc.lpCustColors = custom;
    cc.Flags = CC_FULLOPEN | CC_RGBINIT;
    if (!ChooseColor(&cc))
        return;
    std::copy(std::begin(custom), std::end(custom), cvCustomClrArr);
    colour = cc.rgbResult;
    sample->StSampleColor(colour);
}

void cvFolderPropDlg::ChangeBackgroundColor(TMessage& msg) { NewBackgroundColor(msg); }

void cvFolderPropDlg::DefaultBgColor(TMessage&)
{
    colour = cvDefaultFolderColor;
    sample->StSampleColor(colour);
}

void cvFolderPropDlg::cvChangeFolderIcon(TMessage&)
{
    // The chooser works on the picture held by the image control; the folder receives it in Ok.
    if (cvRunChangeIcon(this, image->GtPicture()))
        image->ReDisplay();
}

void cvFolderPropDlg::FldrPropHelp(TMessage&) { cvGlobal::CallForHelp(HWindow, HELP_CONTEXT, folderHelp); }

void cvFolderPropDlg::Ok(TMessage& msg)
{
    if (folder.GtFolderNum() != cvMainFolderNumber)
        folder.StTextStr(ItemText(HWindow, IDC_FLDRDESC, descriptionSize).c_str());
    // Reads both fields again, because pressing Enter in a field starts Ok without taking the
    // focus from it, and the last number typed would be missed.
    spacex = std::max(CleanSpace(HWindow, IDC_FLDRHOR), spaceMin);
    spacey = std::max(CleanSpace(HWindow, IDC_FLDRVER), spaceMin);
    folder.StFolderColor(colour);
    folder.StFolderSpace(POINT{spacex, spacey});
    if (folder.GtFolderNum() != cvMainFolderNumber) {
        const cvBitmap& picture = image->GtPicture();
        folder.StBmapDisk(picture.GtBmapDisk(), picture.GetIconNumber());
    }

    const std::string chosen = ChosenList();
    // Copies the old name, since it is still needed while the folder's icons are being changed.
    const std::string old = folder.GtAliasName() != nullptr ? folder.GtAliasName() : "";
    const bool hadList = folder.GtAliasName() != nullptr;
    // True when a list is added, replaced or dropped. From "WORK.ALS" to "work.als" is no change,
    // while from "WORK.ALS" to the blank entry is one.
    const bool changed = (!chosen.empty() && !hadList) || (hadList && !SameName(chosen, old.c_str()));
    if (changed) {
        // The folder may have no open window. In that case no message is sent, and a null window
        // goes to cvAddAliasIcons.
        HWND window = cvFolderIcon::AlreadyOpenAs(folder.GtFolderNum());
        // The old list's icons go from the open window and from the folder before those of the new
        // list are added.
        if (window != nullptr && hadList)
            SendMessage(window, DM_REMOVEALIASICONS, 0, reinterpret_cast<LPARAM>(old.c_str()));
        if (hadList)
            folder.cvRemoveAliasIcons(old.c_str());
        if (!chosen.empty())
            folder.cvAddAliasIcons(chosen.c_str(), window, addflag);
    }
    // No list is stored as null and not as an empty name, because the tests for an existing list
    // look at the pointer.
    folder.StAliasName(chosen.empty() ? nullptr : chosen.c_str());
    TDialog::Ok(msg);
}

int cvFolderProperties(TWindow* owner, cvFolderIcon& folder, int addFlag)
{
    cvFolderPropDlg dialog(owner, "FOLDERPROPS", folder, addFlag);
    // Anything but OK gives -1, so a cancelled dialog and one that could not run look alike to the
    // caller.
    return dialog.Execute() == IDOK ? 0 : -1;
}
