// Modal dialogs: the nested loop, its end from a posted message or a
// timer, the disabled owner, and the keys Enter and Esc.
#include "tests/platform/dialogs/dialog_fixture.h"

#include "platform/win/window_internal.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

using pdtest::SampleResources;

// Returns a visible top-level window that the caller must destroy. Its class is registered on the
// first call and found again on later ones.
HWND MakeOwner()
{
    WNDCLASS wc;
    if (!GetClassInfo(nullptr, "ModalOwner", &wc)) {
        wc = WNDCLASS{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "ModalOwner";
        RegisterClass(&wc);
    }
    return CreateWindow("ModalOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr,
                        nullptr, nullptr);
}

TEST_F(SampleResources, DialogBoxEndsFromAPostedCommandAndFreesItsOwner)
{
    HWND owner = MakeOwner();
    ASSERT_NE(owner, nullptr);
    // Statics can be used in the handler without a capture. They are set before DialogBox, which
    // does not return until the dialog has ended.
    static bool ownerDisabledInside = false;
    static HWND seenOwner = nullptr;
    seenOwner = owner;
    pdtest::Log().extra = [](HWND dlg, UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
        // Posted, not sent, so the command waits in the queue until the nested loop fetches it.
        // Sending it would end the dialog while WM_INITDIALOG was still being handled.
        if (msg == WM_INITDIALOG)
            PostMessage(dlg, WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
        if (msg == WM_COMMAND && LOWORD(static_cast<DWORD>(wParam)) == IDOK) {
            // Read before EndDialog, while the dialog is still running and the owner has to be
            // disabled.
            ownerDisabledInside = !IsWindowEnabled(seenOwner);
            EndDialog(dlg, 77);
            return TRUE;
        }
        return 0;
    };
    // 77 differs from IDOK and from the failure value -1, so it can only be the number passed to
    // EndDialog.
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(200), owner, pdtest::RecordingProc), 77);
    EXPECT_TRUE(ownerDisabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

TEST_F(SampleResources, DialogBoxEndsFromATimer)
{
    pdtest::Log().extra = [](HWND dlg, UINT msg, WPARAM, LPARAM) -> LRESULT {
        // With no callback given, the tick arrives as WM_TIMER in the dialog procedure. Nothing
        // else ends this dialog, so the nested loop must deliver timers.
        if (msg == WM_INITDIALOG)
            SetTimer(dlg, 5, 20, nullptr);
        if (msg == WM_TIMER) {
            // The timer would otherwise repeat every 20 milliseconds.
            KillTimer(dlg, 5);
            EndDialog(dlg, 1234);
            return TRUE;
        }
        return 0;
    };
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(200), nullptr, pdtest::RecordingProc, 9), 1234);
}

TEST_F(SampleResources, EndDialogDuringInitDialogNeverShowsIt)
{
    // Starts as true, so the final check also fails if the handler never ran.
    static bool shown = true;
    pdtest::Log().extra = [](HWND dlg, UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg == WM_INITDIALOG) {
            // The dialog ends before its loop has fetched anything. DialogBox must notice this and
            // return 3, as no later message would end it.
            EndDialog(dlg, 3);
            shown = IsWindowVisible(dlg);
        }
        return 0;
    };
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(200), nullptr, pdtest::RecordingProc), 3);
    EXPECT_FALSE(shown);
}

struct KeyCase {
    const char* name;
    int vk;
    int focusId;     // where the key is pressed
    bool disableOk;  // the default button greyed
    int expectedId;  // the command that follows, 0 for none
};

// Runs each key case on a freshly opened sample dialog, once for every TEST_P below.
class DialogKeys : public SampleResources, public testing::WithParamInterface<KeyCase> {};

TEST_P(DialogKeys, EnterAndEscapeThroughIsDialogMessage)
{
    const KeyCase& k = GetParam();
    ASSERT_NE(OpenSample(), nullptr);
    // Greyed after creation, so OK is still the default button but can no longer be pressed.
    EnableWindow(GetDlgItem(dlg, IDOK), !k.disableOk);
    MSG msg;
    // The message is built by hand and names the control as its target, so neither the queue nor
    // the real focus takes part.
    msg.hwnd = GetDlgItem(dlg, k.focusId);
    msg.message = WM_KEYDOWN;
    msg.wParam = static_cast<WPARAM>(k.vk);
    // Expected to be TRUE in every case: the key counts as handled even when a greyed OK means no
    // command follows.
    EXPECT_TRUE(IsDialogMessage(dlg, &msg));
    // When no command is expected, the search is for IDOK, the one Enter would have caused.
    // EnterWithOkGreyed has expectedId 0, so the IDOK list must be empty.
    auto commands = CommandsFrom(k.expectedId ? k.expectedId : IDOK);
    if (k.expectedId) {
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].code, BN_CLICKED);
    } else {
        EXPECT_TRUE(commands.empty());
    }
}

// Takes the same cases along the other route: a Qt key event goes straight to the control's
// widget, and the test itself never calls IsDialogMessage.
TEST_P(DialogKeys, EnterAndEscapeTypedIntoTheControl)
{
    const KeyCase& k = GetParam();
    ASSERT_NE(OpenSample(), nullptr);
    EnableWindow(GetDlgItem(dlg, IDOK), !k.disableOk);
    QWidget* w = PdWidgetFromHwnd(GetDlgItem(dlg, k.focusId));
    ASSERT_NE(w, nullptr);
    Qt::Key key = k.vk == VK_RETURN ? Qt::Key_Return : Qt::Key_Escape;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    auto commands = CommandsFrom(k.expectedId ? k.expectedId : IDOK);
    EXPECT_EQ(commands.size(), k.expectedId ? 1u : 0u);
}

// Enter on a focused push button presses that button and not the default one. EscapeInList greys
// OK as well, which shows that Escape does not depend on it.
INSTANTIATE_TEST_SUITE_P(Keys, DialogKeys,
                         testing::Values(KeyCase{"EnterInEdit", VK_RETURN, 301, false, IDOK},
                                         KeyCase{"EnterWithOkGreyed", VK_RETURN, 301, true, 0},
                                         KeyCase{"EnterOnCancelButton", VK_RETURN, IDCANCEL, false, IDCANCEL},
                                         KeyCase{"EscapeInEdit", VK_ESCAPE, 301, false, IDCANCEL},
                                         KeyCase{"EscapeInList", VK_ESCAPE, 302, true, IDCANCEL}),
                         [](const testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

TEST_F(SampleResources, TabMovesBetweenTabStopsAndDefaultIdCanMove)
{
    ASSERT_NE(OpenSample(), nullptr);
    MSG msg;
    msg.hwnd = GetDlgItem(dlg, 301);
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_TAB;
    SetFocus(GetDlgItem(dlg, 301));
    EXPECT_TRUE(IsDialogMessage(dlg, &msg));
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 302));

    // The low word is the id of the default button, and the high word DC_HASDEFID says that there
    // is one.
    EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), static_cast<LRESULT>(MAKELONG(IDOK, DC_HASDEFID)));
    SendMessage(dlg, DM_SETDEFID, IDCANCEL, 0);
    // The default style has to move with the id: Cancel gains it and OK loses it.
    EXPECT_TRUE(SendDlgItemMessage(dlg, IDCANCEL, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
    EXPECT_TRUE(SendDlgItemMessage(dlg, IDOK, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON);
    msg.hwnd = GetDlgItem(dlg, 301);
    msg.wParam = VK_RETURN;
    IsDialogMessage(dlg, &msg);
    // Enter in the edit now presses Cancel, so the new default is used and not merely reported.
    EXPECT_EQ(CommandsFrom(IDCANCEL).size(), 1u);
}

TEST_F(SampleResources, MnemonicOfALabelFocusesTheNextControl)
{
    ASSERT_NE(OpenSample(), nullptr);
    SetFocus(GetDlgItem(dlg, 302));
    MSG msg;
    msg.hwnd = GetDlgItem(dlg, 302);
    msg.message = WM_SYSCHAR;
    // A label cannot take the focus, so its mnemonic passes to the control after it, the edit 301.
    msg.wParam = 'n';
    EXPECT_TRUE(IsDialogMessage(dlg, &msg));
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 301));
    msg.wParam = 'c';  // "&Check"
    EXPECT_TRUE(IsDialogMessage(dlg, &msg));
    // For a check box the mnemonic acts as a click, so the state changes to checked.
    EXPECT_EQ(IsDlgButtonChecked(dlg, 304), 1u);
}

TEST_F(SampleResources, CloseBoxActsAsCancel)
{
    ASSERT_NE(OpenSample(), nullptr);
    SendMessage(dlg, WM_CLOSE, 0, 0);
    MSG msg;
    // Empties the queue before counting, so that a cancel command that was posted and not sent is
    // seen too.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    ASSERT_EQ(CommandsFrom(IDCANCEL).size(), 1u);
    // The command carries the handle of the Cancel button, just as a real click on it would.
    EXPECT_EQ(CommandsFrom(IDCANCEL)[0].control, GetDlgItem(dlg, IDCANCEL));
}

} // namespace
