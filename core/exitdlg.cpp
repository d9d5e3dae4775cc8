/*
 * Confirms leaving the desktop, with the shell flag choosing the caption and the question.
 * SetupWindow fills the controls from the string file and checks the save box, so OK saves the
 * desktop unless the user has cleared it.
 */
#include "core/exitdlg.h"

#include "core/cvdiskio.h"
#include "core/deskset.h"
#include "core/dtstring.h"
#include "platform/win/user.h"

#include <string>

namespace {

constexpr int shellCaption = 1532;
constexpr int desktopCaption = 1580;
constexpr int shellQuestion = 1533;
constexpr int desktopQuestion = 1535;
constexpr int closeAllNote = 1534;
constexpr int saveSettingsLabel = 1581;
constexpr int okLabel = 250;
constexpr int cancelLabel = 251;
constexpr std::size_t noteLength = 79;

void SetItemText(HWND dialog, int id, int textId)
{
    SetDlgItemText(dialog, id, cvStrings().cvGetStringCopy(textId).c_str());
}

}  // namespace

cvExitDesktopDialog::cvExitDesktopDialog(TWindow* parent, int shell, TApplication* module)
    : TDialog(parent, "DesktopExit", module), shell(static_cast<std::int16_t>(shell))
{
}

void cvExitDesktopDialog::SetupWindow()
{
    TDialog::SetupWindow();
    SetWindowText(HWindow, cvStrings().cvGetStringCopy(shell ? shellCaption : desktopCaption).c_str());
    std::string question = cvStrings().cvGetStringCopy(shell ? shellQuestion : desktopQuestion);
    // The note goes in front, so the cut to 79 characters falls on the end of the question: a note
    // of 40 characters and the two blanks leave 37 for it.
    if (cvDesktopSettingFlags().GtCloseAllOnExit())
        question = (cvStrings().cvGetStringCopy(closeAllNote) + "  " + question).substr(0, noteLength);
    SetDlgItemText(HWindow, questionText, question.c_str());
    SetItemText(HWindow, saveSettingsBox, saveSettingsLabel);
    CheckDlgButton(HWindow, saveSettingsBox, BST_CHECKED);
    SetItemText(HWindow, IDOK, okLabel);
    SetItemText(HWindow, IDCANCEL, cancelLabel);

    RECT r;
    GetWindowRect(HWindow, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    MoveWindow(HWindow, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 3, w, h,
               FALSE);
}

void cvExitDesktopDialog::Ok(TMessage& msg)
{
    // The box is read and the desktop saved while the dialog still exists, because TDialog::Ok
    // ends it.
    if (IsDlgButtonChecked(HWindow, saveSettingsBox) == BST_CHECKED)
        cvDiskIO().cvSaveAll();
    TDialog::Ok(msg);
}
