// The DMS's command text comes from the desktop's settings and command
// lines: it must parse within its limit, and every DOS path it names must
// either be refused or resolve inside its drive.
#include "cvint/command_text.h"
#include "platform/win/dosdrives.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Only C:, on a private directory, so a resolved path can be checked.
std::string MapDrive()
{
    char pattern[] = "/tmp/pd-cmdfuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir)
        std::abort();
    PdDriveTable table;
    table.roots[2] = dir;
    table.currentDirs.fill("\\");
    PdSetDriveTable(table);
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    static const std::string root = MapDrive();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto command = cvcmd::parse(text.c_str());
    if (!command)
        return 0;
    if (std::strlen(text.c_str()) > cvcmd::MaxLength || command->store.empty() || command->work.empty())
        std::abort();
    for (const auto* path : {&command->store, &command->work}) {
        const auto host = cvcmd::hostPath(*path);
        if (!host || (*path)[0] == '/')
            continue;
        if (host->compare(0, root.size(), root) != 0 || (host->size() > root.size() && (*host)[root.size()] != '/'))
            std::abort();
    }
    return 0;
}
