// The DOS world on the host: a table of drive letters mapped to host
// directories, the current drive and a current directory per drive, and the
// translation of DOS paths to host paths and back.
//
// The table comes from the environment variable PAPERDESK_DRIVES
// ("C=/srv/paperdesk/c;Z=/": letter=absolute host directory, separated by
// ';'). Without it, C: is $XDG_DATA_HOME/paperdesk/c (or
// ~/.local/share/paperdesk/c) and Z: the host root. When PAPERDESK_DRIVES
// maps no C:, C: still gets its default. C:'s directory is created when a
// path on C: is resolved and it is missing. The current drive is C:, every
// drive's current directory its root.
//
// Paths: a drive letter and colon (optional: the current drive), '\' or '/'
// separators, "." and ".." (never above the drive's root), relative paths
// against the drive's current directory. Existing names are matched without
// regard to case (an exact match first); new names are created as given.
#pragma once

#include "platform/win/files.h"
#include "platform/win/windef.h"

#include <array>
#include <string>

// Drives are numbered 1 = A: to 26 = Z:, as _getdrive counts them.
constexpr int PD_DRIVE_COUNT = 26;

// A whole drive table as a value, to save and restore it.
struct PdDriveTable {
    std::array<std::string, PD_DRIVE_COUNT> roots;       // host directory per drive; empty = not mapped
    std::array<std::string, PD_DRIVE_COUNT> currentDirs; // DOS directory per drive, "\" or "\A\B"
    int currentDrive = 3;                                // 1 = A:
};

// The table in use (built from the environment on first use).
PdDriveTable PdGetDriveTable();

// Replaces the table in use. Roots lose trailing '/'; relative roots are
// dropped; a current directory that does not begin with '\' becomes "\".
void PdSetDriveTable(const PdDriveTable& table);

// The table the environment and the defaults give (what the first use gets).
PdDriveTable PdDefaultDriveTable();

// Adds the entries of a PAPERDESK_DRIVES text to a table; malformed entries
// (no letter, no '=', a relative directory) are skipped. FALSE when any was.
BOOL PdParseDriveList(LPCSTR list, PdDriveTable& table);

// Maps one drive (1..26) to a host directory, or unmaps it with a null or
// empty root; FALSE for a bad drive number or a relative root.
BOOL PdMapDrive(int drive, LPCSTR hostRoot);

// The host directory of a drive, empty when it is not mapped.
std::string PdDriveRoot(int drive);

// Qualifies a DOS path without touching the disk: "C:\DIR\NAME", drive in
// upper case, names as given, "." and ".." folded. Wildcards are allowed.
// 0, or a DOS error: ERROR_INVALID_DRIVE, ERROR_PATH_NOT_FOUND (an empty or
// network path), ERROR_INVALID_NAME (a character no DOS name may hold),
// ERROR_FILENAME_EXCED_RANGE (input or result longer than _MAX_PATH - 1).
int PdQualifyPath(LPCSTR dosPath, std::string& fullDosPath);

// Qualifies a DOS path and finds its host path: every directory on the way
// must exist (matched without regard to case); the last name is matched when
// it exists and taken as given when not. 0, a PdQualifyPath error,
// ERROR_PATH_NOT_FOUND for a missing directory on the way, or
// ERROR_INVALID_NAME for a wildcard. fullDosPath may be null.
int PdResolvePath(LPCSTR dosPath, std::string& hostPath, std::string* fullDosPath = nullptr);

// The DOS path of a host path on the mapped drive with the longest matching
// root; FALSE when no drive covers it or a name cannot be written in DOS form
// (it holds a backslash or another character no DOS name may hold).
BOOL PdHostToDosPath(const std::string& hostPath, std::string& dosPath);

// The host directory of the current drive's current directory (for starting
// programs there); empty when it cannot be resolved.
std::string PdCurrentHostDirectory();

// A DOS error code for a host errno value.
WORD PdDosErrorFromErrno(int error);
