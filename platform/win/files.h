// File input and output of KERNEL: the handle-based file functions and
// OpenFile with its parsed-path record. Every name given is a DOS path
// (drive letter, backslashes, no regard to case), mapped to the host through
// the drive table (platform/win/dosdrives.h). An HFILE is a host file
// descriptor; only handles opened by these functions are accepted. Only
// regular files open: a FIFO, a device or a directory, also at the end of a
// symbolic link, fails with ERROR_ACCESS_DENIED, without waiting.
//
// Each handle buffers its writes and reads ahead (platform/win/files_handles.h),
// so that many small calls cost few system calls. Its own reads always see
// its own writes; another handle on the same file sees them once they are
// written out: by _llseek, _lwrite with a count of 0, _lclose or PdFlushFile
// (platform/win/filesync.h), or a full buffer; and a handle's read-ahead is
// not refreshed by another handle's writes until a seek leaves it. A
// write-out that fails later than its _lwrite is reported by the next call on
// the handle, and by _lclose and PdFlushFile in any case.
#pragma once

#include "platform/win/windef.h"

// DOS error codes, as they appear in OFSTRUCT::nErrCode and as the results of
// the run-time directory functions.
constexpr WORD ERROR_FILE_NOT_FOUND = 2;
constexpr WORD ERROR_PATH_NOT_FOUND = 3;
constexpr WORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr WORD ERROR_ACCESS_DENIED = 5;
constexpr WORD ERROR_INVALID_HANDLE = 6;
constexpr WORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr WORD ERROR_INVALID_DRIVE = 15;
constexpr WORD ERROR_CURRENT_DIRECTORY = 16;
constexpr WORD ERROR_NOT_SAME_DEVICE = 17;
constexpr WORD ERROR_NO_MORE_FILES = 18;
constexpr WORD ERROR_GEN_FAILURE = 31;
constexpr WORD ERROR_HANDLE_DISK_FULL = 39;
constexpr WORD ERROR_FILE_EXISTS = 80;
constexpr WORD ERROR_INVALID_NAME = 123;
constexpr WORD ERROR_DIR_NOT_EMPTY = 145;
constexpr WORD ERROR_FILENAME_EXCED_RANGE = 206;

// Access modes of _lopen and OpenFile.
constexpr int READ = 0x0000;
constexpr int WRITE = 0x0001;
constexpr int READ_WRITE = 0x0002;

// OpenFile styles. Sharing modes, OF_VERIFY, OF_PROMPT and OF_CANCEL are
// accepted and have no effect here.
constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_WRITE = 0x0001;
constexpr UINT OF_READWRITE = 0x0002;
constexpr UINT OF_SHARE_COMPAT = 0x0000;
constexpr UINT OF_SHARE_EXCLUSIVE = 0x0010;
constexpr UINT OF_SHARE_DENY_WRITE = 0x0020;
constexpr UINT OF_SHARE_DENY_READ = 0x0030;
constexpr UINT OF_SHARE_DENY_NONE = 0x0040;
constexpr UINT OF_PARSE = 0x0100;
constexpr UINT OF_DELETE = 0x0200;
constexpr UINT OF_VERIFY = 0x0400;
constexpr UINT OF_CANCEL = 0x0800;
constexpr UINT OF_CREATE = 0x1000;
constexpr UINT OF_PROMPT = 0x2000;
constexpr UINT OF_EXIST = 0x4000;
constexpr UINT OF_REOPEN = 0x8000;

// Longest full path an OFSTRUCT holds, terminator included.
constexpr int OFS_MAXPATHNAME = 128;

// The parsed-path record of OpenFile. cBytes is the record's own length once
// OpenFile has filled it; reserved is not used.
struct OFSTRUCT {
    BYTE cBytes = 0;
    BYTE fFixedDisk = 0;
    WORD nErrCode = 0;
    BYTE reserved[4] = {0, 0, 0, 0};
    char szPathName[OFS_MAXPATHNAME] = {};
};
using LPOFSTRUCT = OFSTRUCT*;

// Seek origins of _llseek.
constexpr int FILE_BEGIN = 0;
constexpr int FILE_CURRENT = 1;
constexpr int FILE_END = 2;

// Opens an existing file with an access mode (READ, WRITE, READ_WRITE, plus
// OF_SHARE_* bits); the handle or HFILE_ERROR.
HFILE _lopen(LPCSTR path, int mode);

// Creates a file, or empties an existing one, and opens it for reading and
// writing; the handle or HFILE_ERROR. Attribute 0 is a normal file, 1 a
// read-only one; hidden (2) and system (3) have no host form here.
HFILE _lcreat(LPCSTR path, int attribute);

// Reads up to count bytes at the file position; the number read (less than
// count only at the end of the file) or HFILE_ERROR.
UINT _lread(HFILE file, void* buffer, UINT count);

// Writes count bytes at the file position; the number written or
// HFILE_ERROR. A count of 0 truncates the file at the position.
UINT _lwrite(HFILE file, const void* buffer, UINT count);

// Moves the file position (FILE_BEGIN, FILE_CURRENT, FILE_END); the new
// position or HFILE_ERROR (also for a position before the start).
LONG _llseek(HFILE file, LONG offset, int origin);

// Writes out and closes a handle; 0, or HFILE_ERROR for a handle that is not
// open or whose data could not all be written (it is closed all the same).
HFILE _lclose(HFILE file);

// Parses, opens, creates, tests or deletes a file by style. The record gets
// its length, the fixed-disk flag, error 0 and the full DOS path on success;
// on failure only nErrCode is set (a DOS error code) and the rest stays as it
// was. Results: OF_PARSE 0; OF_DELETE 1; OF_EXIST a handle that is already
// closed; otherwise an open handle; HFILE_ERROR on failure. With OF_REOPEN the
// path is taken from the record. Paths whose full form does not fit in
// szPathName fail with ERROR_FILENAME_EXCED_RANGE.
HFILE OpenFile(LPCSTR path, OFSTRUCT* record, UINT style);
