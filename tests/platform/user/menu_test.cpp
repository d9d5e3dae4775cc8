// Menus and accelerators.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include "platform/win/window_internal.h"
#include "recorder.h"

namespace {

// A bar of two items: position 0 is the pop-up `file` (command 100, a separator, grayed 101),
// position 1 the checked command 200. There is no destructor, so each test decides how the menus
// go: StateFunctions destroys them by hand, the others hand the bar to a window and let it go with
// that window.
struct MenuFixture {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    MenuFixture()
    {
        AppendMenu(file, MF_STRING, 100, "&Open\tCtrl+O");
        AppendMenu(file, MF_SEPARATOR, 0, nullptr);
        AppendMenu(file, MF_STRING | MF_GRAYED, 101, "&Close");
        // With MF_POPUP the id parameter carries the handle of the pop-up, hence the cast.
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        AppendMenu(bar, MF_STRING | MF_CHECKED, 200, "&Help");
    }
};

TEST(Menu, StateFunctions)
{
    MenuFixture m;
    EXPECT_EQ(GetMenuItemCount(m.bar), 2);
    EXPECT_EQ(GetMenuItemCount(m.file), 3);
    EXPECT_EQ(GetSubMenu(m.bar, 0), m.file);
    EXPECT_EQ(GetSubMenu(m.bar, 1), nullptr);
    EXPECT_EQ(GetMenuItemID(m.bar, 0), static_cast<UINT>(-1)) << "a pop-up has no id";
    EXPECT_EQ(GetMenuItemID(m.file, 1), 0u) << "a separator";
    EXPECT_EQ(GetMenuItemID(m.file, 2), 101u);
    EXPECT_EQ(GetMenuItemID(m.file, 9), static_cast<UINT>(-1));
    // For a pop-up the state holds its item count in the high byte: three items give 0x300 beside
    // MF_POPUP.
    EXPECT_EQ(GetMenuState(m.bar, 0, MF_BYPOSITION), MF_POPUP | (3u << 8));
    EXPECT_EQ(GetMenuState(m.bar, 101, MF_BYCOMMAND), MF_GRAYED) << "by command looks into the pop-ups";
    EXPECT_EQ(GetMenuState(m.bar, 200, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(GetMenuState(m.bar, 999, MF_BYCOMMAND), static_cast<UINT>(-1));

    // EnableMenuItem answers the state before the change, so this call reports grayed and the next
    // one enabled. The pair leaves 101 grayed again.
    EXPECT_EQ(EnableMenuItem(m.bar, 101, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(m.bar, 101, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(m.bar, 999, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(-1));
    // The former state comes back here as well. Unchecking leaves 200 with no flags, which reads
    // as 0.
    EXPECT_EQ(CheckMenuItem(m.bar, 200, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(GetMenuState(m.bar, 200, MF_BYCOMMAND), 0u);

    char text[32];
    // The text is counted as stored, with the ampersand and the tab but without the terminator: 5
    // for "&Open", 1 for the tab, 6 for "Ctrl+O".
    EXPECT_EQ(GetMenuString(m.bar, 100, text, sizeof text, MF_BYCOMMAND), 12);
    EXPECT_STREQ(text, "&Open\tCtrl+O");
    // A buffer of 3 takes two characters and the terminator, so "&File" is cut to "&F" and the
    // answer is 2.
    EXPECT_EQ(GetMenuString(m.bar, 0, text, 3, MF_BYPOSITION), 2);
    EXPECT_STREQ(text, "&F");

    // Inserting at position 0 pushes the others down and makes four items. ModifyMenu then
    // replaces 99 by 98 in place, and deleting 98 brings the count back to three, so a second
    // delete finds nothing.
    EXPECT_TRUE(InsertMenu(m.file, 0, MF_BYPOSITION | MF_STRING, 99, "&New"));
    EXPECT_EQ(GetMenuItemID(m.file, 0), 99u);
    EXPECT_TRUE(ModifyMenu(m.file, 99, MF_BYCOMMAND | MF_STRING, 98, "Ne&w"));
    EXPECT_EQ(GetMenuItemID(m.file, 0), 98u);
    EXPECT_TRUE(DeleteMenu(m.file, 98, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(m.file), 3);
    EXPECT_FALSE(DeleteMenu(m.file, 98, MF_BYCOMMAND));

    // The handle is fetched before the removal, because the bar no longer leads to the pop-up
    // afterwards. Destroying the bar then leaves it alone too, and it needs its own DestroyMenu.
    HMENU keep = GetSubMenu(m.bar, 0);
    EXPECT_TRUE(RemoveMenu(m.bar, 0, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(keep)) << "RemoveMenu leaves the pop-up alive";
    EXPECT_TRUE(DestroyMenu(m.bar));
    EXPECT_TRUE(DestroyMenu(keep));
    EXPECT_FALSE(IsMenu(keep));
    EXPECT_EQ(GetMenuItemCount(keep), -1);
}

// Creates a visible window that carries the fixture's bar, gives it the focus and lets everything
// pending run. The log is cleared last, so a test finds in it only what it causes itself. The bar
// belongs to the window from here on and must not be destroyed separately.
HWND windowWithMenu(Recorder& rec, MenuFixture& m)
{
    HWND h = CreateWindow(rec.name(), "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, m.bar,
                          nullptr, nullptr);
    SetFocus(h);
    Drain();
    rec.clear();
    return h;
}

// Builds the message by hand, with a repeat count of 1 in lParam, so that it can go straight to
// TranslateAccelerator without passing through the queue.
MSG keyDown(HWND h, int vk)
{
    return MSG{h, WM_KEYDOWN, static_cast<WPARAM>(vk), 1, GetTickCount(), {}};
}

TEST(Accelerator, TranslatesToCommandAfterInitMenu)
{
    Recorder rec("Accel");
    MenuFixture m;
    HWND h = windowWithMenu(rec, m);
    // Three cases: F5 leads to an enabled menu command, F6 to a grayed one, and the character 'x'
    // to an id that is in no menu. Entries with FVIRTKEY are matched against key messages, the one
    // without it against WM_CHAR.
    const ACCEL table[] = {{FVIRTKEY, VK_F5, 100}, {FVIRTKEY, VK_F6, 101}, {0, 'x', 300}};
    HACCEL accel = CreateAcceleratorTable(table, 3);
    ASSERT_TRUE(accel);

    MSG msg = keyDown(h, VK_F5);
    EXPECT_TRUE(TranslateAccelerator(h, accel, &msg));
    const int init = rec.indexOf(WM_INITMENU), popup = rec.indexOf(WM_INITMENUPOPUP), cmd = rec.indexOf(WM_COMMAND);
    // Stops the test if no command came, since the -1 would be used as an index below.
    ASSERT_GE(cmd, 0);
    EXPECT_LT(init, popup);
    EXPECT_LT(popup, cmd);
    // The low word is the command id, and the 1 in the high word tells an accelerator from a menu
    // choice. lParam is 0 because no control sent it.
    EXPECT_EQ(rec.log[static_cast<std::size_t>(cmd)].wParam, MAKELONG(100, 1));
    EXPECT_EQ(rec.log[static_cast<std::size_t>(cmd)].lParam, 0);

    rec.clear();
    msg = keyDown(h, VK_F6);
    EXPECT_TRUE(TranslateAccelerator(h, accel, &msg)) << "a grayed command's key is eaten";
    EXPECT_EQ(rec.count(WM_COMMAND), 0);

    rec.clear();
    msg = MSG{h, WM_CHAR, 'x', 1, 0, {}};
    EXPECT_TRUE(TranslateAccelerator(h, accel, &msg));
    EXPECT_EQ(rec.count(WM_INITMENU), 0) << "not a menu command";
    EXPECT_EQ(rec.count(WM_COMMAND), 1);

    // A key that is not in the table is left to the caller, who would go on to translate and
    // dispatch it.
    msg = keyDown(h, VK_F7);
    EXPECT_FALSE(TranslateAccelerator(h, accel, &msg));
    EXPECT_TRUE(DestroyAcceleratorTable(accel));
    EXPECT_FALSE(TranslateAccelerator(h, accel, &msg));
    DestroyWindow(h);
}

TEST(Menu, InitMenuComesBeforeTheMenuOpensFromTheKeyboard)
{
    Recorder rec("MenuOpen");
    MenuFixture m;
    HWND h = windowWithMenu(rec, m);
    bool popupShown = false;
    // Close the pop-up once it is up, choosing nothing.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popupShown = true;
            popup->close();
        }
    });
    // The timer has to run before the message is sent: SendMessage returns only when the menu has
    // closed, and this timer is what closes it. It ticks every 20 ms until it finds a pop-up.
    closer.start(20);
    // Bit 29 of lParam says that Alt is down, so 'f' is taken as the mnemonic of "&File".
    SendMessage(h, WM_SYSCHAR, 'f', LPARAM(1) << 29);
    closer.stop();
    EXPECT_TRUE(popupShown);
    const int init = rec.indexOf(WM_INITMENU), popup = rec.indexOf(WM_INITMENUPOPUP);
    ASSERT_GE(init, 0);
    // WM_INITMENU names the bar and WM_INITMENUPOPUP the pop-up that is about to open, so a
    // program can update either before it is seen.
    EXPECT_EQ(reinterpret_cast<HMENU>(rec.log[static_cast<std::size_t>(init)].wParam), m.bar);
    ASSERT_GT(popup, init);
    EXPECT_EQ(reinterpret_cast<HMENU>(rec.log[static_cast<std::size_t>(popup)].wParam), m.file);
    EXPECT_EQ(rec.count(WM_COMMAND), 0);
    DestroyWindow(h);
    EXPECT_FALSE(IsMenu(m.bar)) << "a window's menu goes with it";
}

TEST(Menu, SystemMenuCopyAndRevert)
{
    Recorder rec("SysMenu");
    HWND h = CreateWindow(rec.name(), "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    // With FALSE the call gives the window a menu of its own that the program may change. Asking
    // again returns the same handle, with the added item still in it.
    HMENU sys = GetSystemMenu(h, FALSE);
    ASSERT_TRUE(IsMenu(sys));
    EXPECT_EQ(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    AppendMenu(sys, MF_STRING, 0x0110, "Extra");
    EXPECT_EQ(GetSystemMenu(h, FALSE), sys);
    // TRUE throws the changed menu away and returns null. The old handle is dead from then on, and
    // the next call with FALSE gives a fresh menu without "Extra".
    EXPECT_EQ(GetSystemMenu(h, TRUE), nullptr);
    EXPECT_FALSE(IsMenu(sys));
    EXPECT_EQ(GetMenuState(GetSystemMenu(h, FALSE), 0x0110, MF_BYCOMMAND), static_cast<UINT>(-1));
    DestroyWindow(h);
}

} // namespace

namespace {

TEST(Menu, LeftAndRightMoveAlongTheBar)
{
    Recorder rec("MenuWalk");
    HMENU bar = CreateMenu();
    HMENU one = CreatePopupMenu();
    HMENU two = CreatePopupMenu();
    AppendMenu(one, MF_STRING, 1, "&One");
    AppendMenu(two, MF_STRING, 2, "&Two");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(one), "&First");
    AppendMenu(bar, MF_STRING, 3, "&Plain");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(two), "&Second");
    HWND h = CreateWindow(rec.name(), "Walk", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, bar, nullptr, nullptr);
    Drain();
    rec.clear();
    int popups = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        // Counts the ticks that find a pop-up, not the different pop-ups. The first tick sends
        // Right, which moves from "First" past "Plain" to "Second"; the next one closes what is
        // open, and SendMessage below can return.
        ++popups;
        if (popups == 1) {
            QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(popup, &right);
        } else {
            popup->close();
        }
    });
    driver.start(20);
    // Without a mnemonic in lParam the keyboard menu starts at the first item of the bar.
    SendMessage(h, WM_SYSCOMMAND, SC_KEYMENU, 0);
    driver.stop();
    // The log gives the pop-ups in the order they opened. Comparing the whole list also rules out
    // a pop-up announced twice.
    std::vector<HMENU> opened;
    for (const Recorded& m : rec.log)
        if (m.msg == WM_INITMENUPOPUP)
            opened.push_back(reinterpret_cast<HMENU>(m.wParam));
    EXPECT_EQ(opened, (std::vector<HMENU>{one, two})) << "Right skips the item without a pop-up";
    DestroyWindow(h);
}

} // namespace
