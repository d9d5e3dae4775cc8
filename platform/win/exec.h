// Starting programs and ending the session.
#pragma once

#include "platform/win/windef.h"

#include <string>
#include <vector>

// The words of a command line: blanks separate, double quotes group and are
// removed.
std::vector<std::string> PdSplitCommandLine(const std::string& line);

// Runs a program: the command line is split into the program and its
// arguments (blanks separate; double quotes group) and started directly,
// never through a shell. A program named by a DOS path is found through the
// drive table, a host path (starting with /) as it is, a bare name through
// PATH. cmdShow is passed on to programs
// of this platform in PD_CMDSHOW. Returns a value above 31 on success;
// otherwise 0 (out of memory or an empty line), 2 (file not found),
// 3 (path not found), 5 (access denied), 11 (not an executable file).
UINT WinExec(LPCSTR cmdLine, UINT cmdShow);

constexpr DWORD EW_RESTARTWINDOWS = 0x42;
constexpr DWORD EW_REBOOTSYSTEM = 0x43;

// Ends the session: asks every top-level window with WM_QUERYENDSESSION; if
// one answers 0 the session goes on, every window gets WM_ENDSESSION(FALSE),
// and FALSE is returned. Otherwise every window gets WM_ENDSESSION(TRUE) and
// the process ends with exit code 0 (in shell mode this ends the session,
// since the session lives as long as its shell). The restart codes are
// treated as plain ends.
BOOL ExitWindows(DWORD reserved, UINT returnCode);

// Test and automation hook: while set, ExitWindows calls it instead of
// ending the process once every window has agreed.
void PdSetExitWindowsHandler(void (*handler)(int exitCode));
