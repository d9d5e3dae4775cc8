// Helpers of the targets that read whole sets of files: a private drive Z:
// holding a desk-data directory, and inputs cut into parts, one per file.
#pragma once

#include "platform/win/dosdrives.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

// The host directory of Z:\, made once per process: in memory where there
// is room, as saves sync every file.
inline const std::string& FuzzDriveRoot()
{
    static const std::string root = [] {
        char shm[] = "/dev/shm/pdfuzz_XXXXXX";
        char tmp[] = "/tmp/pdfuzz_XXXXXX";
        const char* dir = mkdtemp(shm);
        if (dir == nullptr)
            dir = mkdtemp(tmp);
        if (dir == nullptr)
            std::abort();
        PdMapDrive(26, dir);
        return std::string(dir);
    }();
    return root;
}

// The input cut into parts: each a 16-bit little-endian length and that
// many bytes (fewer at the end of the input). Parts beyond the input are
// absent (the file is missing).
inline std::vector<std::string> FuzzParts(const std::uint8_t* data, std::size_t size, std::size_t count)
{
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (parts.size() < count && at + 2 <= size) {
        const std::size_t length = data[at] | (data[at + 1] << 8);
        at += 2;
        const std::size_t take = length < size - at ? length : size - at;
        parts.emplace_back(reinterpret_cast<const char*>(data + at), take);
        at += take;
    }
    return parts;
}

// Writes the file relative (below FuzzDriveRoot), or removes it when the
// part is absent.
inline void FuzzPlaceFile(const std::string& relative, const std::vector<std::string>& parts, std::size_t index)
{
    const std::string path = FuzzDriveRoot() + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (index < parts.size())
        std::ofstream(path, std::ios::binary | std::ios::trunc) << parts[index];
    else
        std::filesystem::remove(path);
}

// The files below a host directory by relative path, with their bytes.
inline std::vector<std::pair<std::string, std::string>> FuzzFilesBelow(const std::string& dir)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file())
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        files.emplace_back(std::filesystem::relative(e.path(), dir).string(),
                           std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    std::sort(files.begin(), files.end());
    return files;
}
