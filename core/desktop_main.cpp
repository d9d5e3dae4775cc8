// The desktop program: one desktop per user. A second start brings the
// running one forward; otherwise the start-up application loads everything
// and the desktop application runs the main window until it is closed.
#include "core/cvdsktop.h"
#include "core/dtstart.h"
#include "platform/win/user.h"
#include "platform/win/winmain.h"

namespace {

constexpr char programTitle[] = "Corvane Paperdesk";

constexpr char usage[] =
    "[/deskdata=DIR] [/echodata=DIR] [/user=CODE] [/cvcommand=TEXT]\n"
    "Corvane Paperdesk: the desktop of folders and icons over the document-management system.\n"
    "\n"
    "The switches override the [switches] section of CVDSKTOP.INI in C:\\WINDOWS, or else of\n"
    "DESKDATA.INI in the program directory (deskdata=, echodata=, user=, cvcommand=):\n"
    "  /deskdata=DIR     the desk-data directory, a DOS path such as C:\\DESKDATA\n"
    "  /echodata=DIR     the echo directory, a portable copy of the desktop\n"
    "  /user=CODE        the user code (default: the DMS's user of this login)\n"
    "  /cvcommand=TEXT   the DMS command text, e.g. store=C:\\CORVANE\n"
    "Only the first 128 characters of the command line count; values are turned to lower case\n"
    "and end at a blank, / or -: put such values into the INI file. Unknown words are skipped.\n"
    "\n"
    "Environment:\n"
    "  PAPERDESK_DRIVES       the drive table, e.g. 'C=/srv/paperdesk/c;D=/data;Z=/'\n"
    "                         (default: C: is $XDG_DATA_HOME/paperdesk/c, Z: the host root)\n"
    "  PD_WINDOW_SERVICE_DIR  where a second start finds the running desktop\n"
    "                         (default: $XDG_RUNTIME_DIR/paperdesk-windows)\n"
    "  PAPERDESK_PROGMAN=off  no application menu entry at a new user's first start\n"
    "  PD_MSGBOX_LOG=FILE     unattended runs: message boxes are logged to FILE and answered\n"
    "                         with PD_MSGBOX_ANSWER (ok, cancel, yes, no, retry, ignore, abort)\n"
    "\n"
    "  --help      this text, when it is the whole command line\n"
    "  --version   the version, when it is the whole command line\n";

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

int main(int argc, char** argv)
{
    if (PdAnswerHelpOrVersion(argc, argv, usage, programTitle, PD_VERSION))
        return 0;
    return PdRunWinMain(argc, argv, WinMain);
}
