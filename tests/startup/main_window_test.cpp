// The main window: the menu keys rest while the desktop is an icon, and the
// folder windows that were open at the last save open again.
#include "core/cvdsktop.h"
#include "platform/owl/application.h"
#include "platform/win/menu.h"
#include "tests/windows/window_world.h"

namespace {

// Creates real cvMainWindow objects over the fixture's main folder and checks how the window
// treats the accelerator table while minimized, reopens saved folder windows and restores its
// maximized state. The tests set up the folders or the application first, then call Create and
// drain the messages before checking.
class MainWindow : public WindowWorld {};

TEST_F(MainWindow, MenuKeysRestWhileTheDesktopIsAnIcon)
{
    TApplication app("Corvane Paperdesk", nullptr, nullptr, "", SW_SHOWNORMAL);
    const ACCEL keys[] = {{FVIRTKEY, VK_F7, 1131}};
    HACCEL table = CreateAcceleratorTable(keys, 1);
    app.HAccTable = table;
    auto* w = new cvMainWindow(nullptr, const_cast<LPSTR>("Main"), main, 0);
    app.MainWindow = w;
    ASSERT_TRUE(w->Create());
    windows.push_back(w->HWindow);
    DrainMessages();

    ShowWindow(w->HWindow, SW_MINIMIZE);
    DrainMessages();
    EXPECT_EQ(app.HAccTable, nullptr);
    ShowWindow(w->HWindow, SW_RESTORE);
    DrainMessages();
    EXPECT_EQ(app.HAccTable, table);
    // app is destroyed when this body ends, before the fixture's TearDown, so it lets go of the
    // window first.
    app.MainWindow = nullptr;
}

TEST_F(MainWindow, ReopensTheFolderWindowsOpenAtTheLastSave)
{
    cvFolderIcon* open = SubFolder(*main, "Open", 10, 10);
    cvFolderIcon* closed = SubFolder(*main, "Closed", 90, 10);
    open->cvSetOpenStatus(1);
    closed->cvSetOpenStatus(0);
    auto* w = new cvMainWindow(nullptr, const_cast<LPSTR>("Main"), main, 0);
    ASSERT_TRUE(w->Create());
    windows.push_back(w->HWindow);
    DrainMessages();
    // AlreadyOpenAs looks a window up by folder number: the folder with status 1 must have one,
    // the folder with status 0 must give null.
    const HWND shown = cvFolderIcon::AlreadyOpenAs(open->GtFolderNum());
    ASSERT_NE(shown, nullptr);
    windows.push_back(shown);
    EXPECT_EQ(cvFolderIcon::AlreadyOpenAs(closed->GtFolderNum()), nullptr);
    EXPECT_FALSE(IsZoomed(w->HWindow));
    char className[64] = {};
    GetClassName(w->HWindow, className, sizeof className);
    EXPECT_STREQ(className, "DesktopWindow");
}

TEST_F(MainWindow, OpensMaximizedWhenItWasSavedSo)
{
    // Status 3 on the main folder must zoom the window; the test above leaves that status alone
    // and expects no zoom.
    main->cvSetOpenStatus(3);
    auto* w = new cvMainWindow(nullptr, const_cast<LPSTR>("Main"), main, 0);
    ASSERT_TRUE(w->Create());
    windows.push_back(w->HWindow);
    DrainMessages();
    EXPECT_TRUE(IsZoomed(w->HWindow));
}

}  // namespace
