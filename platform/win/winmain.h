// The program's entry as the Windows start-up code gives it: the platform is
// set up, the command line is made from the arguments, and WinMain runs.
#pragma once

#include "platform/win/windef.h"

using PdWinMainProc = int (*)(HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int cmdShow);

// Call from main. Sets up the windowing system, then calls winMain with the
// program's instance, no previous instance (each program runs on its own;
// a running one is found with FindWindow), the arguments after the program
// name joined by blanks, and SW_SHOWNORMAL. Returns what winMain returns.
//
// Unattended runs: when PD_MSGBOX_LOG names a file, message boxes are not
// shown; each one is appended to that file as one line
//   style (hexadecimal) TAB caption TAB text (line breaks as "\n")
// and answered with the button PD_MSGBOX_ANSWER names (ok, cancel, yes, no,
// retry, ignore, abort) when the box has it, else with its first button.
int PdRunWinMain(int argc, char** argv, PdWinMainProc winMain);

// The instance handle PdRunWinMain hands to WinMain.
HINSTANCE PdProgramInstance();
