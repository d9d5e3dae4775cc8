// Durability of files and directory entries (an extension: Windows 3.1 had
// no such call). Writes reach the disk only when flushed; a save that
// replaces files flushes each file before it renames it, and the directory
// after it, so that a power loss leaves either the old or the new file.
#pragma once

#include "platform/win/windef.h"

// Writes out an open file's buffered writes and flushes its data and size to
// the disk; TRUE on success. FALSE also when any earlier write-out of the
// handle failed, so that a save over a full disk is never taken as done.
BOOL PdFlushFile(HFILE file);

// Flushes a directory's entries (names created, renamed or deleted in it)
// to the disk; TRUE on success. The path is a DOS path of a directory, with
// or without its trailing backslash.
BOOL PdFlushDirectory(LPCSTR dosDirectory);
