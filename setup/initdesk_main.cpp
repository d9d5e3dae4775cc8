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

int main(int argc, char** argv) { return PdRunWinMain(argc, argv, WinMain); }
