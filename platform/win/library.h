// Dynamic-link libraries: shared objects of the host loaded by their DOS
// names.
//
// A library is a shared object whose host file has the DOS name, such as
// "SC59VW.DLL", found without regard to case. A name with a drive or a
// directory is resolved through the drive table; a bare name is looked for
// in the current directory, the Windows directory, the system directory and
// the program's own directory, in that order. A name without an extension
// gets ".DLL". Only regular files load.
//
// The library sees the program's platform functions (the program exports
// them; the library is linked without them). When it is first loaded its
// C-linkage entry point `LibMain(HINSTANCE, WORD, WORD, LPSTR)` is called,
// when it has one: a zero result undoes the load. Before the last
// FreeLibrary unloads it, `WEP(int)` is called with WEP_FREE_DLL.
#pragma once

#include "platform/win/windef.h"

using FARPROC = std::intptr_t (*)();

// Handles at or above this value are libraries; below it, the reason a load
// failed: 2 file not found, 3 path not found, 11 not a loadable library,
// 20 its LibMain refused.
constexpr std::uintptr_t HINSTANCE_ERROR = 32;
constexpr int WEP_FREE_DLL = 0;

// Loads the library (again: its usage count goes up and the same handle
// comes back).
HINSTANCE LoadLibrary(LPCSTR libFileName);
// Counts one use down; the last one unloads the library.
void FreeLibrary(HINSTANCE library);
// The exported function of that name, or null.
FARPROC GetProcAddress(HINSTANCE library, LPCSTR procName);
