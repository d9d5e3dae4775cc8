// The installation program: asks where to install, copies the desktop from
// the installation source it was started from, and writes deskdata.ini.
#include "setup/initdesk.h"
#include "platform/win/winmain.h"

int WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int cmdShow)
{
    // Without its string file the program has no words to say why.
    if (cvFindSetupStrings() != 0)
        return 0;
    cvSetupDlgApp app("Corvane Paperdesk", instance, prevInstance, cmdLine, cmdShow);
    app.Run();
    return app.Status;
}

namespace {

constexpr char usage[] =
    "\n"
    "Corvane Paperdesk's installation program. Start it from an installation source (the\n"
    "build's install-source directory, or its DESKTOP subdirectory): it asks for the program\n"
    "directory, the data directory, the two portable (echo) directories and the DMS command\n"
    "text, creates the directories, copies the desktop program with its string, help and\n"
    "library files, the icon pictures and the initial data, and writes deskdata.ini into the\n"
    "program directory. Each user's own desktop is made by the desktop at the user's first start.\n"
    "Directories are DOS paths on the drives of PAPERDESK_DRIVES (default: C: is\n"
    "$XDG_DATA_HOME/paperdesk/c, Z: the host root).\n"
    "\n"
    "  --help      this text, when it is the whole command line\n"
    "  --version   the version, when it is the whole command line\n";

} // namespace

int main(int argc, char** argv)
{
    if (PdAnswerHelpOrVersion(argc, argv, usage, "Corvane Paperdesk", PD_VERSION))
        return 0;
    return PdRunWinMain(argc, argv, WinMain);
}
