// The whole desktop set as the desktop reads it at start (cvReadAll):
// DESKTOP.SET with its header, formats, settings and main folder, DESKTOP.MNU,
// the contents files of folders 1 to 3, an alias list TEAM.ALS they may name,
// and the access files DESKTOP.ACC and DESKTOP.DAC, each any bytes (parts of
// the input in that order, see fuzz_files.h). Whatever is read, or the
// defaults built instead, must save again, and what was saved must read and
// save again to the same bytes: reading and writing agree.
#include "access/cvaccess.h"
#include "core/cvdiskio.h"
#include "core/deskset.h"
#include "core/dtglob.h"
#include "core/menuitem.h"
#include "fuzz_files.h"
#include "objects/cvfolder.h"
#include "offscreen_app.h"
#include "platform/win/files.h"
#include "platform/win/user.h"

#include <cstdio>
#include <cstdlib>

namespace {

const char* const userFiles[] = {"DESKTOP.SET", "DESKTOP.MNU", "_______1.FLD", "_______2.FLD", "_______3.FLD"};
const char* const rootFiles[] = {"TEAM.ALS", "DESKTOP.ACC", "DESKTOP.DAC"};

// Whether a message box was shown (the desktop reports damage by one).
bool boxShown = false;

void Forget()
{
    // Deletes the main folder and, through it, everything in it.
    cvGlobal::PdResetGlobals();
    cvGlobalMenu::menuarray.flush(TShouldDelete::Delete);
    cvFolderIcon::PdResetFolders();
    // Each read as at a program's start: the formats come before the
    // settings in the file and are read with the settings in force.
    cvDesktopSettingFlags::PdResetSettings();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    PdSetMessageBoxHandler([](HWND, const char*, const char*, UINT) {
        boxShown = true;
        return IDOK;
    });
    FuzzDriveRoot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> parts = FuzzParts(data, size, 8);
    std::size_t part = 0;
    for (const char* name : userFiles)
        FuzzPlaceFile(std::string("DESK/USER/") + name, parts, part++);
    for (const char* name : rootFiles)
        FuzzPlaceFile(std::string("DESK/") + name, parts, part++);
    std::filesystem::remove_all(FuzzDriveRoot() + "/SAVED");
    std::filesystem::remove_all(FuzzDriveRoot() + "/AGAIN");

    Forget();
    cvGlobal::DeskDir.StTextStr("Z:\\DESK\\");
    cvGlobal::UserCode.StTextStr("USER");
    cvDiskIO::MainLocation = cvGlobal::DeskDir;
    if (cvDiskIO().cvReadAll(0) != 0 && cvGlobal::MainFolder == nullptr)
        return 0;

    // The groups file, which the desktop reads only for a user of the DMS.
    const HFILE groups = _lopen("Z:\\DESK\\DESKTOP.ACC", READ);
    if (groups != HFILE_ERROR) {
        cvAccessArray access;
        access.cvRead(groups);
        _lclose(groups);
        (void)access.FindGroup(cvText("STAF"));
    }

    // What was read saves again, into a directory of its own, and once more
    // from there.
    const auto saveInto = [](const char* dos, const char* host) {
        cvGlobal::DeskDir.StTextStr(dos);
        cvDiskIO::MainLocation = cvGlobal::DeskDir;
        std::filesystem::create_directories(FuzzDriveRoot() + "/" + host + "/USER");
        if (std::filesystem::exists(FuzzDriveRoot() + "/DESK/TEAM.ALS"))
            std::filesystem::copy_file(FuzzDriveRoot() + "/DESK/TEAM.ALS", FuzzDriveRoot() + "/" + host + "/TEAM.ALS",
                                       std::filesystem::copy_options::overwrite_existing);
        if (cvDiskIO().cvSaveAll() != 0) {
            std::fputs("a desktop read does not save\n", stderr);
            std::abort();
        }
        auto files = FuzzFilesBelow(FuzzDriveRoot() + "/" + host + "/USER");
        for (auto& [name, bytes] : files)
            if (name == "DESKTOP.SET" && bytes.size() >= 6)
                bytes.replace(2, 4, 4, '\0');  // the time of the save
        return files;
    };
    const auto first = saveInto("Z:\\SAVED\\", "SAVED");
    Forget();
    cvGlobal::DeskDir.StTextStr("Z:\\SAVED\\");
    cvGlobal::UserCode.StTextStr("USER");
    cvDiskIO::MainLocation = cvGlobal::DeskDir;
    boxShown = false;
    if (cvDiskIO().cvReadAll(0) != 0 || cvGlobal::MainFolder == nullptr || boxShown) {
        std::fputs("a saved desktop does not read again\n", stderr);
        std::abort();
    }
    const auto again = saveInto("Z:\\AGAIN\\", "AGAIN");
    if (again != first) {
        for (std::size_t i = 0; i < std::max(first.size(), again.size()); ++i)
            if (i >= first.size() || i >= again.size() || first[i] != again[i])
                std::fprintf(stderr, "%s differs\n", (i < first.size() ? first[i] : again[i]).first.c_str());
        std::fputs("a saved desktop saves again to other bytes\n", stderr);
        std::abort();
    }
    Forget();
    return 0;
}
