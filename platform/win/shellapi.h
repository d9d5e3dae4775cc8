// The shell's icon extraction: the icons of icon files (.ICO) and of the
// icon resources of Windows program files and libraries.
#pragma once

#include "platform/win/windef.h"

#include <cstddef>
#include <cstdint>

// With index (UINT)-1: the number of icons the file holds (as an HICON
// value): 1 for an icon file, the number of icon groups for a program file
// or library. Otherwise icon number index of the file, made at the system
// icon size, which the caller destroys with DestroyIcon. Returns 0 when the
// file holds no icons or no such icon, and (HICON)1 when the file cannot be
// read or is no kind of file that holds icons. path is a DOS path.
HICON ExtractIcon(HINSTANCE instance, LPCSTR path, UINT index);

// The same for a file's bytes already in memory.
HICON PdExtractIconFromBytes(const void* bytes, std::size_t size, UINT index);

// The answer of ExtractIcon for a file that is not a kind that holds icons.
inline HICON PdNotAnIconFile() { return reinterpret_cast<HICON>(static_cast<std::uintptr_t>(1)); }
