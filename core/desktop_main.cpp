// The desktop program: one desktop per user. A second start brings the
// running one forward; otherwise the start-up application loads everything
// and the desktop application runs the main window until it is closed.
#include "core/cvdsktop.h"
#include "core/dtstart.h"
#include "platform/win/user.h"
#include "platform/win/winmain.h"

namespace {

constexpr char programTitle[] = "Corvane Paperdesk";

// Brings a running desktop forward: true when there is one.
bool ActivateRunningDesktop()
{
    HWND running = FindWindow(cvMainWindow::className, nullptr);
    if (running == nullptr)
        return false;
    if (IsIconic(running)) {
        SendMessage(running, WM_SYSCOMMAND, SC_RESTORE, 0);
    } else {
        BringWindowToTop(running);
        if (HWND popup = GetLastActivePopup(running); popup != nullptr && popup != running)
            BringWindowToTop(popup);
    }
    return true;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int cmdShow)
{
    const int shell = cvRunsAsShell();
    if (ActivateRunningDesktop())
        return 0;
    {
        cvStartApp start(programTitle, instance, prevInstance, cmdLine, cmdShow, shell);
        start.Run();
        // A start-up window that could not even be made ran no start-up.
        if (start.Status != 0)
            return -1;
    }
    cvdesktop desktop(programTitle, instance, prevInstance, cmdLine, cmdShow, shell);
    desktop.Run();
    return desktop.Status;
}

int main(int argc, char** argv) { return PdRunWinMain(argc, argv, WinMain); }
