// A temporary directory mapped as drive C: (and other drives on request) for
// the life of a test. The drive table that was in use comes back, and the
// directory is removed, when the object goes.
#pragma once

#include "platform/win/dosdrives.h"

#include <string>
#include <string_view>

class TempDrives {
public:
    // C: = a new empty directory; C: current, every current directory the root.
    TempDrives();
    ~TempDrives();
    TempDrives(const TempDrives&) = delete;
    TempDrives& operator=(const TempDrives&) = delete;

    // Maps another drive letter to a new empty directory; its host root.
    std::string map(char letter);

    // The host root of a mapped drive letter.
    std::string root(char letter = 'C') const;

    // The host path of a path relative to a drive's root ('/' separated).
    std::string hostPath(std::string_view relative, char letter = 'C') const;

    // Writes a host file below a drive's root, making its directories.
    void writeFile(std::string_view relative, std::string_view content, char letter = 'C') const;

    // The whole content of a host file below a drive's root ("" when missing).
    std::string readFile(std::string_view relative, char letter = 'C') const;

private:
    PdDriveTable saved_;
    std::string base_;
};
