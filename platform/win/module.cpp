/*
 * Reports where the program and the Windows directories lie, translating between host paths and
 * DOS paths. The program's path comes from an override if one is set, else from the /proc link,
 * and a drive is mapped for it if none covers it. The Windows directories are fixed DOS names
 * whose host directories are made on demand before the name is handed out.
 */
#include "platform/win/module.h"

#include "platform/win/dosdrives.h"
#include "platform/win/dosdrives_host.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

// Guards moduleOverride, which is read and written only with this lock held.
std::mutex moduleMutex;
std::string moduleOverride;

std::string executablePath()
{
    {
        std::lock_guard lock(moduleMutex);
        if (!moduleOverride.empty())
            return moduleOverride;
    }
    char buf[PATH_MAX];
    // readlink adds no terminator, so the string is built from the length it returns.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

// Maps the host root on Z:, or on the last free letter, for a program that
// lies on no mapped drive.
bool mapHostRoot()
{
    // Goes down from the highest drive number and tries only the first free one; if that mapping
    // fails, no other letter is tried.
    for (int drive = PD_DRIVE_COUNT; drive >= 1; --drive)
        if (PdDriveRoot(drive).empty())
            return PdMapDrive(drive, "/");
    return false;
}

// Copies a text into a caller's buffer as the directory functions do.
UINT copyDirectory(const std::string& text, LPSTR buf, UINT size)
{
    // Equality is too small as well, as the terminator needs a place: "C:\WINDOWS" has 10
    // characters, so size 10 copies nothing and returns 11, while size 11 copies and returns 10.
    if (!buf || size <= text.size())
        return static_cast<UINT>(text.size() + 1);
    std::memcpy(buf, text.c_str(), text.size() + 1);
    return static_cast<UINT>(text.size());
}

// A directory on the DOS side, made on the host when missing.
bool ensureDirectory(const char* dosPath)
{
    std::string host;
    if (PdResolvePath(dosPath, host) != 0)
        return false;
    if (!pdwin::IsDirectory(host)) {
        // The error code only keeps create_directories from throwing; the check below decides the
        // result.
        std::error_code ignored;
        std::filesystem::create_directories(host, ignored);
    }
    return pdwin::IsDirectory(host);
}

} // namespace

int GetModuleFileName(HINSTANCE, LPSTR buf, int size)
{
    if (!buf || size <= 0)
        return 0;
    const std::string host = executablePath();
    std::string dos;
    // The existing drives are tried first, so the host root is mapped only when the path has no
    // DOS form yet.
    if (host.empty() || (!PdHostToDosPath(host, dos) && !(mapHostRoot() && PdHostToDosPath(host, dos))))
        return 0;
    // A long path is cut, not refused: size 5 gives 4 characters and the terminator.
    const std::size_t n = std::min(dos.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buf, dos.data(), n);
    buf[n] = '\0';
    return static_cast<int>(n);
}

void PdSetModuleFileName(LPCSTR hostPath)
{
    std::lock_guard lock(moduleMutex);
    moduleOverride = hostPath ? hostPath : "";
}

UINT GetWindowsDirectory(LPSTR buf, UINT size)
{
    static constexpr char windows[] = "C:\\WINDOWS";
    if (!ensureDirectory(windows))
        return 0;
    return copyDirectory(windows, buf, size);
}

UINT GetSystemDirectory(LPSTR buf, UINT size)
{
    static constexpr char system[] = "C:\\WINDOWS\\SYSTEM";
    if (!ensureDirectory("C:\\WINDOWS") || !ensureDirectory(system))
        return 0;
    return copyDirectory(system, buf, size);
}
