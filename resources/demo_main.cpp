// pddialogdemo: shows the dialog of demo.rc with its lists filled, for
// looking at the standard controls by eye. "--color" and "--font" open the
// common dialogs instead.
#include "platform/win/commdlg.h"
#include "platform/win/dialogs.h"
#include "platform/win/resources.h"

#include <QApplication>

#include <algorithm>
#include <cstring>

namespace {

// Returns TRUE for a message it has dealt with and FALSE to leave it to the dialog's default
// handling. For WM_INITDIALOG, TRUE also lets the dialog set the initial focus itself.
LRESULT DemoProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: {
        RECT r;
        GetWindowRect(dlg, &r);
        int w = r.right - r.left, h = r.bottom - r.top;
        // Centred across, with a third of the spare height above: on a screen 900 high, a dialog
        // 300 high gets its top at 200.
        MoveWindow(dlg, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 3, w, h, FALSE);
        SetDlgItemText(dlg, 201, "Annual report");
        for (const char* s : {"Documents", "Folders", "Searches", "Applications", "Services"})
            SendDlgItemMessage(dlg, 202, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendDlgItemMessage(dlg, 202, LB_SETSEL, TRUE, 1);
        SendDlgItemMessage(dlg, 202, LB_SETSEL, TRUE, 3);
        for (const char* s : {"Top", "Bottom", "Left", "Right", "Centre"})
            SendDlgItemMessage(dlg, 203, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        // The -1 starts the search before the first entry, so the whole list is looked through.
        SendDlgItemMessage(dlg, 203, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Centre"));
        CheckRadioButton(dlg, 204, 206, 204);
        CheckDlgButton(dlg, 207, BST_CHECKED);
        SetDlgItemInt(dlg, 208, 24, FALSE);
        // The range goes in before the position, and its limits match the clamp under WM_VSCROLL;
        // change both together.
        SendDlgItemMessage(dlg, 209, SBM_SETRANGE, 5, 512);
        SendDlgItemMessage(dlg, 209, SBM_SETPOS, 24, TRUE);
        return TRUE;
    }
    case WM_VSCROLL: {
        // A spin bar: the upper arrow counts up.
        HWND spin = GetDlgItem(dlg, 209);
        // The count lives in the scroll bar; control 208 only shows it and is not read back.
        int pos = static_cast<int>(SendMessage(spin, SBM_GETPOS, 0, 0));
        WORD code = LOWORD(static_cast<DWORD>(wParam));
        pos += code == SB_LINEUP ? 1 : code == SB_LINEDOWN ? -1 : 0;
        // At 5, SB_LINEDOWN gives 4, which is raised to 5 again; codes other than the two line
        // steps keep the position.
        pos = std::max(5, std::min(512, pos));
        SendMessage(spin, SBM_SETPOS, static_cast<WPARAM>(pos), TRUE);
        SetDlgItemInt(dlg, 208, static_cast<UINT>(pos), FALSE);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(static_cast<DWORD>(wParam)) == IDOK || LOWORD(static_cast<DWORD>(wParam)) == IDCANCEL) {
            // The button's id becomes DialogBox's return value, which main compares with IDOK.
            EndDialog(dlg, LOWORD(static_cast<DWORD>(wParam)));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--color") == 0) {
        COLORREF custom[16] = {};
        CHOOSECOLOR cc;
        cc.lpCustColors = custom;
        cc.Flags = CC_FULLOPEN | CC_RGBINIT;
        cc.rgbResult = RGB(255, 255, 255);
        return ChooseColor(&cc) ? 0 : 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "--font") == 0) {
        LOGFONT lf;
        CHOOSEFONT cf;
        cf.lpLogFont = &lf;
        cf.Flags = CF_SCREENFONTS | CF_EFFECTS;
        return ChooseFont(&cf) ? 0 : 1;
    }
    // Exit status 0 needs OK; Cancel and a dialog that cannot be made both give 1.
    return DialogBox(nullptr, "DEMODIALOG", nullptr, DemoProc) == IDOK ? 0 : 1;
}
