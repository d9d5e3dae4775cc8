// Host-side helpers shared by the file, run-time and profile functions of the
// platform (not for the programs above it).
#pragma once

#include "platform/win/windef.h"

#include <string>
#include <string_view>
#include <vector>

namespace pdhost {

// ASCII comparison without regard to case, as DOS compares names.
bool equalNoCase(std::string_view a, std::string_view b);

// Whether a name can be written in a DOS path: no separator, no control
// character, none of < > | " :. Wildcards count as writable.
bool isDosName(std::string_view name);

// The names in a host directory, "." and ".." left out; false when it cannot
// be read.
bool listDirectory(const std::string& dir, std::vector<std::string>& names);

// The host name in dir that a DOS name means: the exact name when it exists,
// else the first (in byte order) that equals it without regard to case;
// empty when none does.
std::string matchName(const std::string& dir, std::string_view dosName);

// dir + "/" + name without doubling the root's slash.
std::string join(const std::string& dir, std::string_view name);

// Whether a host path is an existing directory (links followed).
bool isDirectory(const std::string& path);

// Whether a host path names any existing entry (links not followed).
bool exists(const std::string& path);

// Sets errno from a DOS error code and returns -1, for the run-time functions.
int failWithDosError(WORD error);

// The current drive (1 = A:) and the current directory ("\" or "\A\B") of a
// drive, read and set in the drive table; setting an unmapped drive current
// fails.
int currentDrive();
bool setCurrentDrive(int drive);
std::string currentDir(int drive);
void setCurrentDir(int drive, std::string dosDir);

// What the DOS world sees of a host entry.
struct EntryStatus {
    unsigned attrib = 0;    // _A_* bits
    long long size = 0;     // bytes (0 for directories)
    long long modified = 0; // seconds since 1970
};

// The status of a host entry whose DOS name is name (names beginning with '.'
// are hidden, "." and ".." excepted); false when it does not exist.
bool entryStatus(const std::string& hostPath, std::string_view name, EntryStatus& status);

} // namespace pdhost
