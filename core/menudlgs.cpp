/*
 * Fills the small menu dialogs from the string file and carries the user's picks back to the
 * settings or to a variable of the caller. Each SetupWindow runs the base class first, then
 * SetTexts, then sets its own boxes or fields; the Ok methods read the controls before the base
 * class's Ok ends the dialog. Search type and alignment answer through a reference, so the
 * caller's variable must outlive the dialog. Help buttons reach cvGlobal::CallForHelp through the
 * response tables.
 */
#include "core/menudlgs.h"

#include "core/deskset.h"
#include "core/dtglob.h"
#include "core/dtmsgs.h"
#include "core/dtstring.h"
#include "core/menudlgs_ids.h"
#include "dialogs/dlgplace.h"
#include "dms/cvserv.h"
#include "platform/win/dialogs.h"
#include "platform/win/winhelp.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Must agree with the entries of the array in SetupWindow and with the setters called in Ok.
constexpr int settingCount = 6;
constexpr int alignCount = 6;
constexpr char programVersion[] = "4.1";
constexpr int longestUserCode = 8;
constexpr DWORD settingsHelp = 2026;
constexpr DWORD addServiceHelp = 2020;
constexpr DWORD alignHelp = 2035;

std::string Text(int id) { return cvStrings().cvGetStringCopy(id); }

// Caption and control texts from the string file, then the placement
// every desktop dialog takes.
void SetTexts(HWND dialog, int captionId, std::initializer_list<std::pair<int, int>> labels)
{
    // The temporary string lives until the call returns, so its c_str() must not be kept beyond
    // this statement.
    SetWindowText(dialog, Text(captionId).c_str());
    for (const auto& [id, stringId] : labels)
        SetDlgItemText(dialog, id, Text(stringId).c_str());
    cvPlaceDialog(dialog);
}

std::string Upper(std::string s)
{
    // std::toupper is undefined for negative values, which a signed char gives for accented
    // letters, hence the cast to unsigned char.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// ---------------------------------------------------------------- settings

cvDTSettingsDlg::cvDTSettingsDlg(TWindow* parent, LPCSTR name) : TDialog(parent, name) {}

const TResponseTable& cvDTSettingsDlg::GetResponseTable() const
{
    // Built on the first call and then shared by all dialogs of this class; the base class's table
    // is passed in.
    static const TResponseTable table(TDialog::GetResponseTable(), {
        OnChild(IDC_SETTINGS_HELP, &cvDTSettingsDlg::DesktopSettingsHelp),
    });
    return table;
}

void cvDTSettingsDlg::SetupWindow()
{
    TDialog::SetupWindow();
    SetTexts(HWindow, 450, {{101, 451}, {102, 452}, {103, 453}, {104, 454}, {105, 455}, {106, 456}, {IDOK, 250},
                            {IDCANCEL, 251}, {IDC_SETTINGS_HELP, 253}});
    const cvDesktopSettingFlags settings;
    // The position in this array is the offset of the box from IDC_SETTING_FIRST. Ok uses the same
    // numbering, so a setting moved here must move there too, or a box would show one setting and
    // store another.
    const int on[settingCount] = {settings.GtConfirmToExit(),   settings.GtConfirmRemove(),
                                  settings.GtFolderMaxButton(), settings.GtFolderMinButton(),
                                  settings.GtDeselFocusLost(),  settings.GtCloseAllOnExit()};
    for (int i = 0; i < settingCount; ++i)
        CheckDlgButton(HWindow, IDC_SETTING_FIRST + i, on[i] ? BST_CHECKED : BST_UNCHECKED);
}

void cvDTSettingsDlg::Ok(TMessage& msg)
{
    // Turns the state of box i into the 1 or 0 that the setters take; anything but BST_CHECKED
    // counts as 0.
    const auto checked = [this](int i) {
        return SendDlgItemMessage(HWindow, IDC_SETTING_FIRST + i, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    };
    cvDesktopSettingFlags settings;
    settings.StConfirmToExit(checked(0));
    settings.StConfirmRemove(checked(1));
    settings.StFolderMaxButton(checked(2));
    settings.StFolderMinButton(checked(3));
    settings.StDeselFocusLost(checked(4));
    settings.StCloseAllOnExit(checked(5));
    TDialog::Ok(msg);
}

void cvDTSettingsDlg::DesktopSettingsHelp(TMessage&) { cvGlobal::CallForHelp(HWindow, HELP_CONTEXT, settingsHelp); }

// ---------------------------------------------------------------- About

std::string cvAboutVersionLine(const char* versionText, const char* buildDate)
{
    // The compiler writes "Mmm dd yyyy" with a blank before a one-digit day.
    char month[4] = {};
    int day = 0, year = 0;
    // %3s fills at most three characters and the terminating zero of month, and %d skips the extra
    // blank before a one-digit day. A date that does not give all three parts is left out, so the
    // line is then just "Version 4.1".
    if (std::sscanf(buildDate, "%3s %d %d", month, &day, &year) != 3)
        return std::string(versionText) + " " + programVersion;
    char line[96];
    // %02d pads the day: "Jun  2 1995" gives "Jun 02 1995". A text too long for the buffer is cut
    // off, not overrun.
    std::snprintf(line, sizeof line, "%s %s   %s %02d %d", versionText, programVersion, month, day, year);
    return line;
}

cvAboutDlg::cvAboutDlg(TWindow* parent) : TDialog(parent, "cvAboutDlg") {}

void cvAboutDlg::SetupWindow()
{
    TDialog::SetupWindow();
    SetTexts(HWindow, 900, {{IDC_ABOUT_USERLABEL, 901}, {IDC_ABOUT_DATASETLABEL, 902}, {IDOK, 250}});
    cvServices services;
    // One char more than the longest code, for the terminating zero.
    char user[longestUserCode + 1] = {};
    // After a failed call the buffer may hold anything, so the field is made empty.
    if (services.cvGetUserCode(user, sizeof user) != 0)
        user[0] = '\0';
    SetDlgItemText(HWindow, IDC_ABOUT_USER, Upper(user).c_str());
    const char* dataset = services.cvGetCurrentDataset();
    // Without a current dataset the pointer may be null, which a std::string must not be built
    // from.
    SetDlgItemText(HWindow, IDC_ABOUT_DATASET, Upper(dataset != nullptr ? dataset : "").c_str());
    SetDlgItemText(HWindow, IDC_ABOUT_VERSION, cvAboutVersionLine(Text(903).c_str(), __DATE__).c_str());
    // Shows and paints the box at once, without waiting for the message loop to deliver the paint
    // message.
    ShowWindow(HWindow, SW_SHOW);
    UpdateWindow(HWindow);
}

// ---------------------------------------------------------------- search type

cvSearchTypeDlg::cvSearchTypeDlg(TWindow* parent, LPCSTR name, std::int16_t& profile)
    : TDialog(parent, name), profile(profile)
{
}

void cvSearchTypeDlg::SetupWindow()
{
    TDialog::SetupWindow();
    SetTexts(HWindow, 850, {{IDC_SEARCH_PROFILE, 851}, {IDC_SEARCH_FULLTEXT, 852}, {IDOK, 250}, {IDCANCEL, 251}});
    // Preselects the caller's value; any value but 0 counts as profile search.
    CheckRadioButton(HWindow, IDC_SEARCH_PROFILE, IDC_SEARCH_FULLTEXT,
                     profile != 0 ? IDC_SEARCH_PROFILE : IDC_SEARCH_FULLTEXT);
}

void cvSearchTypeDlg::Ok(TMessage& msg)
{
    // Written only here, so Cancel leaves the caller's value as it was.
    profile = IsDlgButtonChecked(HWindow, IDC_SEARCH_PROFILE) == BST_CHECKED ? 1 : 0;
    TDialog::Ok(msg);
}

// ---------------------------------------------------------------- add service

cvAddServiceIconDlg::cvAddServiceIconDlg(TWindow* parent, LPCSTR name, HWND folderWindow)
    : TDialog(parent, name), folderwindow(folderWindow)
{
}

const TResponseTable& cvAddServiceIconDlg::GetResponseTable() const
{
    static const TResponseTable table(TDialog::GetResponseTable(), {
        OnChild(IDC_ADDSERVICE_HELP, &cvAddServiceIconDlg::AddServiceHelp),
    });
    return table;
}

void cvAddServiceIconDlg::SetupWindow()
{
    TDialog::SetupWindow();
    SetTexts(HWindow, 950, {{IDOK, 250}, {IDCANCEL, 251}, {IDC_ADDSERVICE_HELP, 253}});
    SetDlgItemText(HWindow, IDC_ADDSERVICE_TEXT, cvLayoutMessageText(Text(951).c_str()).c_str());
}

void cvAddServiceIconDlg::AddServiceHelp(TMessage&) { cvGlobal::CallForHelp(HWindow, HELP_CONTEXT, addServiceHelp); }

void cvAddServiceIconDlg::WMDestroy(TMessage& msg)
{
    // Runs however the dialog goes away, by OK, Cancel or the end of its parent. The folder window
    // may have been destroyed earlier, so its handle is tested before the message is sent.
    if (IsWindow(folderwindow))
        SendMessage(folderwindow, DM_CEASESERVICESETUP, 0, 0);
    TDialog::WMDestroy(msg);
}

// ---------------------------------------------------------------- align

AlignIconsDlg::AlignIconsDlg(TWindow* parent, std::int16_t& choice)
    : TDialog(parent, "AlignSelections"), choice(choice)
{
    // Set before the dialog opens, so the caller finds -1 unless Ok stores a choice; Cancel needs
    // no code of its own.
    choice = -1;
}

const TResponseTable& AlignIconsDlg::GetResponseTable() const
{
    static const TResponseTable table(TDialog::GetResponseTable(), {
        OnChild(IDC_ALIGN_HELP, &AlignIconsDlg::AlignIconsHelp),
    });
    return table;
}

void AlignIconsDlg::SetupWindow()
{
    TDialog::SetupWindow();
    SetTexts(HWindow, 875, {{101, 876}, {102, 877}, {103, 878}, {104, 879}, {105, 880}, {106, 881}, {IDOK, 250},
                            {IDCANCEL, 251}, {IDC_ALIGN_HELP, 253}});
    CheckDlgButton(HWindow, IDC_ALIGN_FIRST, BST_CHECKED);
}

void AlignIconsDlg::Ok(TMessage& msg)
{
    // The offset of the checked button is the value handed back: the third button gives 2. With no
    // button checked, choice stays -1.
    for (int i = 0; i < alignCount; ++i) {
        if (IsDlgButtonChecked(HWindow, IDC_ALIGN_FIRST + i) == BST_CHECKED) {
            choice = static_cast<std::int16_t>(i);
            break;
        }
    }
    TDialog::Ok(msg);
}

void AlignIconsDlg::AlignIconsHelp(TMessage&) { cvGlobal::CallForHelp(HWindow, HELP_CONTEXT, alignHelp); }
