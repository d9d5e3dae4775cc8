#include "platform/win/dosdrives_host.h"

#include "platform/win/dosruntime.h"
#include "platform/win/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pdhost {

namespace {
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

bool isDosName(std::string_view name)
{
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr("<>|\":\\/", c))
            return false;
    return true;
}

bool listDirectory(const std::string& dir, std::vector<std::string>& names)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return false;
    while (const dirent* e = readdir(d)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != "..")
            names.emplace_back(n);
    }
    closedir(d);
    return true;
}

std::string matchName(const std::string& dir, std::string_view dosName)
{
    const std::string exact = join(dir, dosName);
    if (exists(exact))
        return std::string(dosName);
    std::vector<std::string> names;
    if (!listDirectory(dir, names))
        return {};
    std::string best;
    for (const std::string& n : names)
        if (equalNoCase(n, dosName) && (best.empty() || n < best))
            best = n;
    return best;
}

std::string join(const std::string& dir, std::string_view name)
{
    std::string out = dir;
    if (out.empty() || out.back() != '/')
        out += '/';
    out += name;
    return out;
}

bool isDirectory(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

int failWithDosError(WORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        errno = ENOENT;
        break;
    case ERROR_FILE_EXISTS:
        errno = EEXIST;
        break;
    case ERROR_NOT_SAME_DEVICE:
        errno = EXDEV;
        break;
    case ERROR_TOO_MANY_OPEN_FILES:
        errno = EMFILE;
        break;
    case ERROR_NOT_ENOUGH_MEMORY:
        errno = ENOMEM;
        break;
    case ERROR_FILENAME_EXCED_RANGE:
        errno = ENAMETOOLONG;
        break;
    case ERROR_INVALID_NAME:
        errno = EINVAL;
        break;
    case ERROR_DIR_NOT_EMPTY:
        errno = ENOTEMPTY;
        break;
    default:
        errno = EACCES;
        break;
    }
    return -1;
}


bool entryStatus(const std::string& hostPath, std::string_view name, EntryStatus& status)
{
    struct stat st {};
    if (stat(hostPath.c_str(), &st) != 0 && lstat(hostPath.c_str(), &st) != 0)
        return false;
    unsigned attrib = 0;
    if (S_ISDIR(st.st_mode)) {
        attrib |= _A_SUBDIR;
    } else if (S_ISREG(st.st_mode)) {
        attrib |= _A_ARCH;
        if (access(hostPath.c_str(), W_OK) != 0)
            attrib |= _A_RDONLY;
    } else {
        attrib |= _A_SYSTEM;
    }
    if (!name.empty() && name.front() == '.' && name != "." && name != "..")
        attrib |= _A_HIDDEN;
    status.attrib = attrib;
    status.size = S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : 0;
    status.modified = static_cast<long long>(st.st_mtim.tv_sec);
    return true;
}

} // namespace pdhost
