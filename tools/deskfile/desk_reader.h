// Reads one user directory with the desktop's readers, record by record,
// so that the first damaged record can be named: the desktop file's header,
// its five formats, the settings and the main folder, then every folder file
// reachable from the main folder, depth first. What is read becomes the
// desktop's state (cvGlobal), ready to be written again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cvFolderIcon;

struct FolderFile {
    std::string name;  // the file's name, e.g. "_______1.FLD"
    cvFolderIcon* folder;
};

class DeskReader {
public:
    DeskReader() = default;
    ~DeskReader();
    DeskReader(const DeskReader&) = delete;
    DeskReader& operator=(const DeskReader&) = delete;

    // Makes a host directory the user directory of the desktop: its parent
    // becomes the desk-data directory (drive Y:), its name the user code.
    static bool Attach(const std::string& hostDir, std::string& error);

    // Reads everything; false with the damaged record named in error.
    bool Read(std::string& error);

    int version = 0;
    long timeStamp = 0;
    bool menuFile = false;  // DESKTOP.MNU could be read
    std::vector<FolderFile> folders;
};
