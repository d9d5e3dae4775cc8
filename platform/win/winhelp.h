// WinHelp: the help window over a help file (the format is described in
// helpfile.h). One window per help file; it shows a topic with its links,
// and offers Contents and Back.
#pragma once

#include "platform/win/windef.h"

constexpr UINT HELP_CONTEXT = 0x0001;     // data: the context number of the topic
constexpr UINT HELP_QUIT = 0x0002;        // closes the window of that file
constexpr UINT HELP_INDEX = 0x0003;       // the contents topic
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_HELPONHELP = 0x0004;  // how to use help
constexpr UINT HELP_SETINDEX = 0x0005;    // data: the topic that becomes the contents
constexpr UINT HELP_SETCONTENTS = 0x0005;
constexpr UINT HELP_CONTEXTPOPUP = 0x0008;

// file is a DOS path; a bare name is also looked for in the program's
// directory. FALSE when the file cannot be read or is damaged (the user is
// told so in a message box), or the topic does not exist (likewise).
// HELP_QUIT without an open window succeeds.
BOOL WinHelp(HWND owner, LPCSTR file, UINT command, DWORD data);
