// The folder contents-list reader, with the record readers of every object
// kind below it, over any bytes. The first two bytes choose the file version
// the records are read with.
#include "core/cvdiskio.h"
#include "objects/cvfolder.h"
#include "platform/win/dosdrives.h"
#include "platform/win/files.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// A private drive Z: holding the one input file.
const std::string& InputPath()
{
    static const std::string dosPath = [] {
        char dir[] = "/tmp/contents_fuzz_XXXXXX";
        if (mkdtemp(dir) == nullptr)
            std::abort();
        PdMapDrive(26, dir);
        return std::string("Z:\\IN.FLD");
    }();
    return dosPath;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    static const int versions[] = {100, 110, 400, 0};
    cvDiskIO::cvFileVersion = static_cast<std::int16_t>(versions[data[0] % 4]);

    HFILE out = _lcreat(InputPath().c_str(), 0);
    if (out == HFILE_ERROR)
        std::abort();
    _lwrite(out, data + 2, static_cast<UINT>(size - 2));
    _lclose(out);

    cvFolderIcon::PdResetFolders();
    cvFolderIcon folder(nullptr, 6, "F", "fuzz", 1, POINT{77, 69}, cvDefaultFolderColor);
    HFILE in = _lopen(InputPath().c_str(), OF_READ);
    if (in == HFILE_ERROR)
        std::abort();
    int count = 0;
    if (data[1] & 1) {
        folder.cvReadDetails(nullptr, in);  // a whole tree from one file
    } else {
        folder.cvReadIconDetails(in, count, nullptr);
    }
    _lclose(in);
    // what was read must also be writable and placeable
    folder.ArrangeDetails(300);
    folder.StraightenDetails();
    folder.FlushFolderDetail();
    return 0;
}
