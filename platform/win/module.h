// The program's own file and the Windows directories, as DOS paths.
#pragma once

#include "platform/win/windef.h"

// The program's executable as a DOS path on the mapped drive that holds it
// (when none does, Z: or the last free letter is mapped to the host root for
// it), copied into buf (at most size - 1 characters). The characters copied,
// 0 on failure. The instance handle is not looked at: there is one module.
int GetModuleFileName(HINSTANCE instance, LPSTR buf, int size);

// Sets the host path that GetModuleFileName reports (for tests and for
// programs started through a link); null or empty restores the executable's.
void PdSetModuleFileName(LPCSTR hostPath);

// "C:\WINDOWS", created when missing. The length copied, or the size needed
// (terminator included) when size is too small; 0 on failure.
UINT GetWindowsDirectory(LPSTR buf, UINT size);

// "C:\WINDOWS\SYSTEM", created when missing; results as GetWindowsDirectory.
UINT GetSystemDirectory(LPSTR buf, UINT size);
