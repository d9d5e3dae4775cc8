/*
 * Runs the desktop as an application whose main window shows the main folder. Start-up loads the
 * menu keys, creates the window and reopens the saved folder windows. A close passes through
 * CanClose, which asks or saves and, as the shell, also ends the session. ShutDownWindow then
 * marks the desktop's objects for deletion, and the window's destructor deletes them. The
 * application's destructor closes the services last, since those objects still need them.
 */
#include "core/cvdsktop.h"

#include "core/cvdiskio.h"
#include "core/deskset.h"
#include "core/dtglob.h"
#include "core/exitdlg.h"
#include "dms/cvserv.h"
#include "objects/cvfolder.h"
#include "platform/win/exec.h"
#include "platform/win/resources.h"
#include "platform/win/user.h"
#include "platform/win/winhelp.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int maximizedBit = 2;
// Timers are served only when no paint is due: this one's first tick comes
// once every window has painted.
constexpr UINT paintedTimer = 18;

}  // namespace

// ---------------------------------------------------------------- the application

cvdesktop::cvdesktop(LPCSTR name, HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int cmdShow, int shell)
    : TApplication(name, instance, prevInstance, cmdLine, cmdShow), shell(static_cast<std::int16_t>(shell))
{
}

cvdesktop::~cvdesktop()
{
    // The main window goes first: its objects refer to the DMS's session.
    delete MainWindow;
    // The base destructor runs after this one and must not find a pointer to the deleted window.
    MainWindow = nullptr;
    cvServices services;
    services.cvExitCorvane();
}

void cvdesktop::InitMainWindow()
{
    HAccTable = LoadAccelerators(hInstance, "COMMANDSACC");
    MainWindow = new cvMainWindow(nullptr, Name, cvGlobal::cvGetMainFolder(), shell);
}

// ---------------------------------------------------------------- the main window

cvMainWindow::cvMainWindow(TWindow* parent, LPSTR title, cvFolderIcon* folder, int shell)
    : cvWindow(parent, title, folder), shell(static_cast<std::int16_t>(shell))
{
}

LPSTR cvMainWindow::GetClassName() { return const_cast<LPSTR>(className); }

void cvMainWindow::SetupWindow()
{
    cvWindow::SetupWindow();
    cvFolderIcon* folder = GtFolder();
    if (folder == nullptr)
        return;
    // A status of 3 has bit 2 set and maximizes; a status of 1 does not. The command is posted, so
    // it waits in the queue until messages are next fetched.
    if (folder->cvGetOpenStatus() & maximizedBit)
        PostMessage(HWindow, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    folder->cvOpenDetails(HWindow);
}

BOOL cvMainWindow::CanClose()
{
    BOOL close = TRUE;
    if (shell || cvDesktopSettingFlags().GtConfirmToExit()) {
        cvExitDesktopDialog dialog(this, shell, GetApplication());
        close = dialog.Execute() == IDOK;
    } else {
        cvDiskIO().cvSaveAll();
    }
    // ExitWindows asks the windows whether the session may end, this one included; while the flag
    // is set, WMQueryEndSession agrees at once instead of going to the base. A refusal elsewhere
    // returns zero, and this window then stays open.
    if (close && shell) {
        endingsession = true;
        close = ExitWindows(0, 0);
        endingsession = false;
    }
    return close;
}

void cvMainWindow::WMQueryEndSession(TMessage& msg)
{
    if (endingsession)
        msg.Result = TRUE;
    else
        cvWindow::WMQueryEndSession(msg);
}

void cvMainWindow::ShutDownWindow()
{
    cvGlobal::CallForHelp(HWindow, HELP_QUIT, 0);
    // A desktop closed while minimized still has its keys parked in savedaccel, so they go back to
    // the application first.
    if (TApplication* app = GetApplication(); app != nullptr && savedaccel != nullptr) {
        app->HAccTable = savedaccel;
        savedaccel = nullptr;
    }
    // The objects go with the window object (see the destructor), which is
    // deleted once no message of its own or of its folder windows runs.
    deleteobjects = true;
    cvWindow::ShutDownWindow();
}

cvMainWindow::~cvMainWindow()
{
    if (!deleteobjects)
        return;
    // The folder windows and icons go before the objects they show.
    const std::vector<TWindow*> children = std::move(ChildList);
    // The loop walks its own list, so nothing a child's destructor does to ChildList can disturb
    // it.
    ChildList.clear();
    for (TWindow* child : children) {
        child->Parent = nullptr;
        delete child;
    }
    if (cvFolderIcon* folder = cvGlobal::cvGetMainFolder()) {
        folder->FlushFolderDetail();
        cvGlobal::DeleteGlobalVars();
        delete folder;
        // Cleared last, so that cvGetMainFolder no longer hands out the deleted folder.
        cvGlobal::MainFolder = nullptr;
    }
}

void cvMainWindow::WMSize(TMessage& msg)
{
    TApplication* app = GetApplication();
    if (app != nullptr) {
        if (msg.WParam == SIZE_MINIMIZED) {
            // A second minimize message finds no table here and so cannot overwrite the saved one
            // with null.
            if (app->HAccTable != nullptr) {
                savedaccel = app->HAccTable;
                app->HAccTable = nullptr;
            }
        } else if (savedaccel != nullptr) {
            app->HAccTable = savedaccel;
            savedaccel = nullptr;
        }
    }
    cvWindow::WMSize(msg);
}

const TResponseTable& cvMainWindow::GetResponseTable() const
{
    static const TResponseTable table(cvWindow::GetResponseTable(), {
        OnMessage(WM_TIMER, &cvMainWindow::WMTimer),
    });
    return table;
}

void cvMainWindow::Paint(HDC dc, PAINTSTRUCT& ps)
{
    cvWindow::Paint(dc, ps);
    if (!paintedonce) {
        paintedonce = true;
        if (std::getenv("PD_PAINTED_EXIT") != nullptr)
            SetTimer(HWindow, paintedTimer, 1, nullptr);
    }
}

void cvMainWindow::WMTimer(TMessage& msg)
{
    if (msg.WParam != paintedTimer) {
        DefWndProc(msg);
        return;
    }
    KillTimer(HWindow, paintedTimer);
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("painted %lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    // _Exit flushes no streams and runs no destructors, so the line must be written out first.
    std::fflush(stdout);
    std::_Exit(0);
}
