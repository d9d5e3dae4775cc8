// Profile (INI) files: sections of key=value lines, looked up without regard
// to case. A file name without a drive or directory lies in the Windows
// directory; WIN.INI there is the Windows profile. Files are read anew on
// every call; a write replaces the file safely (a new file, then a rename)
// and keeps every other line as it was. Files over 1 MiB are not read (the
// calls answer as for a missing file) and not written.
#pragma once

#include "platform/win/windef.h"

// The value of a key, quotes around it removed, into ret (at most size - 1
// characters and a terminator); the default (trailing blanks removed) when
// the key is missing. A null section lists the section names, a null key the
// keys of the section: each 0-terminated, the list ended by a second 0; a
// list cut to the buffer returns size - 2. Returns the characters copied,
// terminators not counted.
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR ret, int size, LPCSTR file);

// The value of a key read as a decimal number (an optional '-' and the
// leading digits; 0 when there are none); the default when the key is missing.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file);

// Sets a key's value, adding the key or the section when missing and
// creating the file when it does not exist. A null value deletes the key, a
// null key the whole section. TRUE on success; FALSE when the file cannot be
// written, or when a name or value would break the file's lines (a line
// break in any of them, '=' in a key, ']' in a section name).
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// The same three on WIN.INI.
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR ret, int size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
