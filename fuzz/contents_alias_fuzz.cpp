// The contents-list reader as the desktop runs it, with an alias start list
// resolving alias entries against two real alias lists, A.ALS and B.ALS, and
// adding the lists' new entries to the folders that name them. Input parts
// (see fuzz_files.h): list A, list B, then the contents list, read with the
// file version chosen by the first byte of the last part. What was read
// must save, and the saved list must read again.
#include "alias/aliastmp.h"
#include "core/cvdiskio.h"
#include "core/dtglob.h"
#include "core/dtmsgs.h"
#include "fuzz_files.h"
#include "objects/cvfolder.h"
#include "offscreen_app.h"
#include "platform/win/files.h"

#include <cstdio>
#include <cstdlib>

namespace {

int ReadContents(cvFolderIcon& folder, const char* path)
{
    const HFILE in = _lopen(path, READ);
    if (in == HFILE_ERROR)
        std::abort();
    AliasStartArray start(3, 1);
    const int r = folder.cvReadDetails(&start, in);
    if (r == 0)
        start.UpdateAttachedFolders();
    _lclose(in);
    return r;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    FuzzDriveRoot();
    cvGlobal::DeskDir.StTextStr("Z:\\DESK\\");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> parts = FuzzParts(data, size, 3);
    if (parts.size() < 3 || parts[2].empty())
        return 0;
    FuzzPlaceFile("DESK/A.ALS", parts, 0);
    FuzzPlaceFile("DESK/B.ALS", parts, 1);
    static const int versions[] = {100, 110, CV_FILEVERSION};
    cvDiskIO::cvFileVersion = static_cast<std::int16_t>(versions[static_cast<unsigned char>(parts[2][0]) % 3]);
    const std::vector<std::string> contents{parts[2].substr(1)};
    FuzzPlaceFile("IN.FLD", contents, 0);

    cvFolderIcon::PdResetFolders();
    cvFolderIcon folder(nullptr, 6, "F", "fuzz", 1, POINT{77, 69}, cvDefaultFolderColor);
    if (ReadContents(folder, "Z:\\IN.FLD") == 0) {
        const HFILE out = _lcreat("Z:\\OUT.FLD", 0);
        const int saved = folder.cvSaveDetails(out, 0);
        _lclose(out);
        if (saved == 0) {
            cvDiskIO::cvFileVersion = CV_FILEVERSION;
            cvFolderIcon::PdResetFolders();
            cvFolderIcon again(nullptr, 6, "F", "fuzz", 1, POINT{77, 69}, cvDefaultFolderColor);
            if (ReadContents(again, "Z:\\OUT.FLD") != 0) {
                std::fputs("a saved contents list does not read again\n", stderr);
                std::abort();
            }
            again.FlushFolderDetail();
        }
    }
    folder.FlushFolderDetail();
    cvFolderIcon::PdResetFolders();
    return 0;
}
