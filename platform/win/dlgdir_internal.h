// Directory listings for list boxes and combo boxes (platform-internal).
#pragma once

#include "platform/win/windef.h"

#include <optional>
#include <string>
#include <vector>

namespace pdwin {

struct DirListing {
    // Entries as a file list shows them, lower case: "name.ext", "[dir]",
    // "[..]", "[-c-]".
    std::vector<std::string> entries;
    std::string fileSpec;    // the last component that was listed, e.g. "*.txt"
    std::string currentDir;  // "c:\data", lower case
};

// Lists the entries a DOS path or pattern names with the DDL_ kinds of
// fileType. A path naming an existing directory lists all of it ("*.*").
// With changeDir its drive and directory become the current ones first.
// Nothing when the path cannot be listed.
std::optional<DirListing> ListDirectory(LPCSTR path, UINT fileType, bool changeDir);

} // namespace pdwin
