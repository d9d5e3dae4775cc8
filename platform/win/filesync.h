// Durability and replacement of files (extensions: Windows 3.1 had no such
// calls). Writes reach the disk only when flushed; a save that replaces
// files writes each under a new name, flushes it, puts it in place by a
// rename and flushes the directory after it, so that a power loss leaves
// either the old or the new file, and nothing is ever written through a
// name that already exists (which may be a link to anywhere).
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

// Creates a file under a name that must not exist yet, not even as a link,
// and opens it for reading and writing; the handle, or HFILE_ERROR (also
// when the name exists).
HFILE PdCreateNewFile(LPCSTR path);

// Gives file from the name to in one step: whatever to named before (a
// file, or a link, which is replaced and not followed) is gone. Both on one
// drive; TRUE on success.
BOOL PdReplaceFile(LPCSTR from, LPCSTR to);

// Whether a name exists as any entry (a link is not followed).
BOOL PdNameExists(LPCSTR path);

// Gives target the permission bits of source (a program file stays one),
// both open handles; TRUE on success.
BOOL PdCopyFileMode(HFILE source, HFILE target);
