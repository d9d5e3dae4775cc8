// Alias list files: the head, the managers, the objects and the next id.
// List files come from a shared directory, so any bytes may arrive.
#include "alias/aliaslst.h"
#include "objects/cvfolder.h"
#include "platform/win/dosdrives.h"
#include "platform/win/files.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// Feeds each input to cvReadAliasList as a file on a private drive C:. Initialization makes one
// directory per process, maps the drive to it and keeps the host path in ListPath(). Each run
// overwrites that file, reads it back by its DOS name into a new folder, then drops the folder
// state before the next run.
std::string& ListPath()
{
    static std::string path;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("aliaslist_fuzz." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    PdDriveTable table;
    // Index 2 is C:, so C:\FUZZ.ALS is the host file ListPath() names.
    table.roots[2] = dir.string();
    PdSetDriveTable(table);
    ListPath() = (dir / "FUZZ.ALS").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before _lopen.
    std::ofstream(ListPath(), std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                         static_cast<std::streamsize>(size));
    const HFILE file = _lopen("C:\\FUZZ.ALS", READ);
    if (file == HFILE_ERROR)
        return 0;
    cvText owner;
    cvManagerDetailArray managers;
    std::int32_t next = 0;
    cvFolderIcon list(nullptr, 1, nullptr, nullptr, -1, POINT{77, 69}, cvDefaultFolderColor);
    cvReadAliasList(file, &owner, &managers, list, &next);
    list.FlushFolderDetail();
    _lclose(file);
    cvFolderIcon::PdResetFolders();
    return 0;
}
