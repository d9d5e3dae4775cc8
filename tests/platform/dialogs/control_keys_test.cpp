// Keys typed into a control of a modeless dialog pass through the program's
// loop (accelerators, IsDialogMessage, the control's procedure) before the
// control's widget gets them.
#include "tests/platform/dialogs/dialog_fixture.h"

#include "platform/win/user.h"
#include "platform/win/window_internal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

using pdtest::SampleResources;

constexpr UINT kLetterCommand = 900;
constexpr UINT kCtrlKCommand = 901;

WNDPROC& EditBefore()
{
    static WNDPROC proc = nullptr;
    return proc;
}

// A subclass that keeps the digit 5 out, as programs filter typed characters.
LRESULT NoFives(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CHAR && wParam == '5')
        return 0;
    return CallWindowProc(EditBefore(), hwnd, msg, wParam, lParam);
}

std::vector<UINT>& MainCommands()
{
    static std::vector<UINT> commands;
    return commands;
}

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND)
        MainCommands().push_back(LOWORD(static_cast<DWORD>(wParam)));
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Posts key events the way the window system delivers them: through Qt's
// event queue, to be picked up by the program's loop.
void PostKey(QWidget* w, Qt::Key key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, mods, text));
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, mods, text));
}

// The program's loop: accelerators of the main window, then the dialog's
// keys, then translation and dispatch.
bool RunLoopUntil(HWND main, HACCEL accel, HWND dlg, const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    const UINT_PTR guard = SetTimer(nullptr, 0, 20, nullptr);
    MSG msg;
    while (!done() && t.elapsed() < 3000 && GetMessage(&msg, nullptr, 0, 0)) {
        if (TranslateAccelerator(main, accel, &msg) || IsDialogMessage(dlg, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    KillTimer(nullptr, guard);
    return done();
}

TEST_F(SampleResources, KeysInAnEditReachTheLoopBeforeTheWidget)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = "KeysMain";
    RegisterClass(&wc);
    HWND main = CreateWindow("KeysMain", "Main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main, nullptr);
    ACCEL table[] = {{0, 'x', kLetterCommand}, {FVIRTKEY | FCONTROL, 'K', kCtrlKCommand}};
    HACCEL accel = CreateAcceleratorTable(table, 2);
    MainCommands().clear();

    ASSERT_NE(OpenSample(), nullptr);
    ShowWindow(dlg, SW_SHOW);
    HWND edit = GetDlgItem(dlg, 301);
    EditBefore() = reinterpret_cast<WNDPROC>(GetWindowLongPtr(edit, GWL_WNDPROC));
    SetWindowLongPtr(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(NoFives));
    SetWindowText(edit, "");
    SetFocus(edit);
    auto* line = qobject_cast<QLineEdit*>(PdWidgetFromHwnd(edit));
    ASSERT_NE(line, nullptr);

    PostKey(line, Qt::Key_A, "a");
    PostKey(line, Qt::Key_X, "x");                                      // the letter accelerator
    PostKey(line, Qt::Key_K, QString(QChar(0x0B)), Qt::ControlModifier);  // Ctrl+K
    PostKey(line, Qt::Key_5, "5");                                      // dropped by the subclass
    PostKey(line, Qt::Key_B, "b");
    PostKey(line, Qt::Key_Left, "");                                    // reaches the widget: the caret moves
    PostKey(line, Qt::Key_C, "c");
    PostKey(line, Qt::Key_Tab, "\t");                                   // the dialog's: next tab stop
    EXPECT_TRUE(RunLoopUntil(main, accel, dlg, [&] { return GetFocus() != edit; }));

    EXPECT_EQ(line->text(), QString("acb"));
    EXPECT_EQ(MainCommands(), (std::vector<UINT>{kLetterCommand, kCtrlKCommand}));
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 302));

    SetWindowLongPtr(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(EditBefore()));
    DestroyAcceleratorTable(accel);
    DestroyWindow(main);
}

TEST_F(SampleResources, KeyMessagesSentByTheProgramReachTheWidget)
{
    ASSERT_NE(OpenSample(), nullptr);
    HWND edit = GetDlgItem(dlg, 301);
    SetWindowText(edit, "ab");
    auto* line = qobject_cast<QLineEdit*>(PdWidgetFromHwnd(edit));
    ASSERT_NE(line, nullptr);
    line->setCursorPosition(2);
    SendMessage(edit, WM_KEYDOWN, VK_HOME, 0);
    SendMessage(edit, WM_CHAR, 'z', 0);
    SendMessage(edit, WM_CHAR, '\b', 0);
    SendMessage(edit, WM_CHAR, 'y', 0);
    EXPECT_EQ(line->text(), QString("yab"));
}

} // namespace
