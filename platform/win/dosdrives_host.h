// Host-side helpers shared by the file, run-time and profile functions of the
// platform (not for the programs above it).
#pragma once

#include "platform/win/windef.h"

#include <string>
#include <string_view>
#include <vector>

namespace pdwin {

// ASCII comparison without regard to case, as DOS compares names.
bool EqualNoCase(std::string_view a, std::string_view b);

// Whether a name can be written in a DOS path: no separator, no control
// character, none of < > | " :. Wildcards count as writable.
bool IsDosName(std::string_view name);

// The names in a host directory, "." and ".." left out; false when it cannot
// be read.
bool ListDirectory(const std::string& dir, std::vector<std::string>& names);

// How many times a directory was read so far (for tests and benchmarks of
// the cost of look-ups).
unsigned long directoriesListed();

// The host name in dir that a DOS name means: the exact name when it exists,
// else the first (in byte order) that equals it without regard to case;
// empty when none does.
//
// Names that do not exist as given are looked up in a remembered listing of
// the directory, so that a save of thousands of files does not read the
// directory once per file. A listing is used only while the directory's
// identity and modification time are those it was taken at; the program's
// own changes (NameChange) keep it up to date. A change by another program
// within the same clock tick as one of ours can go unseen until the
// directory changes again; at worst a name is then matched by its exact
// spelling only.
std::string MatchName(const std::string& dir, std::string_view dosName);

// Keeps the remembered listing of a host path's directory valid across one
// change of that name by this program: made before the change, told after
// it succeeded.
class NameChange {
public:
    explicit NameChange(const std::string& hostPath);
    // The name now Exists (created, or renamed to).
    void added();
    // The name is gone (removed, or renamed from).
    void removed();

private:
    std::string dir_;
    std::string name_;
    bool current_ = false;
};

// dir + "/" + name without doubling the root's slash.
std::string JoinPath(const std::string& dir, std::string_view name);

// Whether a host path is an existing directory (links followed).
bool IsDirectory(const std::string& path);

// Whether a host path names any existing entry (links not followed).
bool Exists(const std::string& path);

// Sets errno from a DOS error code and returns -1, for the run-time functions.
int FailWithDosError(WORD error);

// The current drive (1 = A:) and the current directory ("\" or "\A\B") of a
// drive, read and set in the drive table; setting an unmapped drive current
// fails.
int CurrentDrive();
bool SetCurrentDrive(int drive);
std::string CurrentDir(int drive);
void SetCurrentDir(int drive, std::string dosDir);

// What the DOS world sees of a host entry.
struct EntryStatus {
    unsigned attrib = 0;    // _A_* bits
    long long size = 0;     // bytes (0 for directories)
    long long modified = 0; // seconds since 1970
};

// The status of a host entry whose DOS name is name (names beginning with '.'
// are hidden, "." and ".." excepted); false when it does not exist.
bool GetEntryStatus(const std::string& hostPath, std::string_view name, EntryStatus& status);

} // namespace pdwin
