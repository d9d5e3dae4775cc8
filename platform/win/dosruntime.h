// Services of the C run-time library of the DOS world: path splitting and
// merging, directory search with attribute masks, file date and time, file
// attributes, directories, the current drive and directory, deleting and
// renaming files, and number-to-text conversion. All paths are DOS paths
// (platform/win/dosdrives.h).
//
// What the standard library already gives is used from it: time() for the
// seconds since 1 January 1970, strtok for tokenising. Never hand a DOS path
// to the standard remove, rename or fopen: they take host paths.
#pragma once

#include "platform/win/windef.h"

#include <memory>

// Sizes of the parts of a path, terminator included.
constexpr int _MAX_PATH = 260;
constexpr int _MAX_DRIVE = 3;
constexpr int _MAX_DIR = 256;
constexpr int _MAX_FNAME = 256;
constexpr int _MAX_EXT = 256;

// Splits a path into drive ("C:"), directory (with its trailing backslash),
// name and extension (from the last dot of the last name). Any out pointer may
// be null; the path is read up to _MAX_PATH - 1 characters and each part is
// cut to its _MAX_ size.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);

// Builds a path from its parts into a buffer of _MAX_PATH bytes: a colon is
// added to a drive, a backslash to a directory and a dot before an extension
// when missing. Null or empty parts are left out; the result is cut to fit.
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);

// File attributes. Hidden: a host name that begins with '.'; read-only: the
// user may not write it; system: a host entry that is neither file nor
// directory; archive: every regular file.
constexpr unsigned _A_NORMAL = 0x00;
constexpr unsigned _A_RDONLY = 0x01;
constexpr unsigned _A_HIDDEN = 0x02;
constexpr unsigned _A_SYSTEM = 0x04;
constexpr unsigned _A_VOLID = 0x08;
constexpr unsigned _A_SUBDIR = 0x10;
constexpr unsigned _A_ARCH = 0x20;

struct PdFindState;

// One entry of a directory search. The search state is held by the record and
// freed with it, so a search may be abandoned at any point. Names are host
// names, not cut to 8.3.
struct find_t {
    unsigned char attrib = 0;
    unsigned wr_time = 0; // DOS packed time of the last write
    unsigned wr_date = 0; // DOS packed date of the last write
    long size = 0;
    char name[256] = {};
    std::shared_ptr<PdFindState> state;
};

// Starts a directory search: the entries of the pattern's directory whose
// names match its last component (DOS wildcards '*' and '?', no regard to
// case; "*.*" matches every name) and whose attributes the mask allows
// (entries without hidden, system or directory attributes always match; those
// with them only when the mask has the bit; _A_VOLID alone finds no entry, as
// drives have no label). Entries are given in name order. 0, or a DOS error
// (ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND).
unsigned _dos_findfirst(const char* pattern, unsigned attrib, find_t* entry);

// The next entry of a search; 0, or ERROR_NO_MORE_FILES.
unsigned _dos_findnext(find_t* entry);

// The DOS packed date and time of an open file's last write; 0 or a DOS error.
unsigned _dos_getftime(int handle, unsigned* date, unsigned* time);

// Sets an open file's last write date and time (DOS packed, local time);
// 0 or a DOS error.
unsigned _dos_setftime(int handle, unsigned date, unsigned time);

// The attributes of a file or directory; 0 or a DOS error (2, 3).
unsigned _dos_getfileattr(const char* path, unsigned* attrib);

// Sets or clears a file's read-only attribute (other bits have no host form
// and are ignored); 0 or a DOS error.
unsigned _dos_setfileattr(const char* path, unsigned attrib);

// Packs a host time (seconds since 1970) into a DOS date and time, local time;
// times before 1980 give 1 January 1980.
void PdTimeToDosDateTime(long long seconds, unsigned* date, unsigned* time);

// Unpacks a DOS date and time (local time) into seconds since 1970.
long long PdDosDateTimeToTime(unsigned date, unsigned time);

// Access modes of _access.
constexpr int _A_EXIST = 0;
constexpr int _A_WRITE = 2;
constexpr int _A_READ = 4;

// 0 when the file or directory exists and allows the access mode (0 exists,
// 2 write, 4 read, 6 both), else -1 with errno set.
int _access(const char* path, int mode);

// Creates one directory; 0, or -1 with errno set (EEXIST, ENOENT ...).
int _mkdir(const char* path);

// Removes an empty directory that is no drive's current directory; 0 or -1.
int _rmdir(const char* path);

// Makes a directory the current directory of its drive (the current drive
// stays); 0 or -1.
int _chdir(const char* path);

// The current drive, 1 = A:.
int _getdrive();

// Makes a mapped drive (1 = A:) current; 0 or -1.
int _chdrive(int drive);

// The current directory of a drive (0 = the current drive, 1 = A:) as
// "C:\DIR" into buf; buf, or null when the drive is not mapped, buf is null or
// the directory does not fit in maxlen bytes.
char* _getdcwd(int drive, char* buf, int maxlen);

// _getdcwd of the current drive.
char* _getcwd(char* buf, int maxlen);

// Deletes a file (not a directory, not a read-only file); 0 or -1.
int _unlink(const char* path);

// Renames or moves a file or directory on one drive; fails when the new name
// exists already (other than as a change of case of the same entry); 0 or -1.
int _rename(const char* oldPath, const char* newPath);

// Number text in radix 2 to 36 with lower-case digits; a '-' sign only in
// radix 10. Values are taken as 32 bits, as on the original system, so the
// buffer needs at most 34 bytes. A bad radix gives an empty text.
char* _itoa(int value, char* buf, int radix);
char* _ltoa(long value, char* buf, int radix);
char* _ultoa(unsigned long value, char* buf, int radix);
