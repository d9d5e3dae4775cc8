/*
 * Gives a test DOS drives of its own by replacing the drive table with an empty one and mapping
 * each letter to a lower-case subdirectory of one fresh temporary directory. File access goes
 * through the table: root() asks it for the host directory, and hostPath() builds on that for
 * reading and writing.
 */
#include "tests/support/temp_drives.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {
// 'A' and 'a' both give 1, 'C' gives 3. The cast matters because toupper is undefined for negative
// char values.
int driveNumber(char letter)
{
    return std::toupper(static_cast<unsigned char>(letter)) - 'A' + 1;
}
} // namespace

TempDrives::TempDrives() : saved_(PdGetDriveTable())
{
    std::string templ = (fs::temp_directory_path() / "pddrives-XXXXXX").string();
    // mkdtemp replaces the X's in place, so templ holds the real directory name only after this
    // call.
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("cannot make a temporary directory");
    base_ = templ;
    PdSetDriveTable(PdDriveTable{});
    map('C');
}

TempDrives::~TempDrives()
{
    PdSetDriveTable(saved_);
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    fs::remove_all(base_, ignored);
}

std::string TempDrives::map(char letter)
{
    const std::string dir = base_ + "/" + static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    fs::create_directories(dir);
    PdMapDrive(driveNumber(letter), dir.c_str());
    return dir;
}

std::string TempDrives::root(char letter) const
{
    return PdDriveRoot(driveNumber(letter));
}

std::string TempDrives::hostPath(std::string_view relative, char letter) const
{
    return root(letter) + "/" + std::string(relative);
}

void TempDrives::writeFile(std::string_view relative, std::string_view content, char letter) const
{
    const fs::path p = hostPath(relative, letter);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string TempDrives::readFile(std::string_view relative, char letter) const
{
    std::ifstream in(hostPath(relative, letter), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
