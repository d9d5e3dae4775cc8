/*
 * Keeps one process-wide drive table behind a mutex and translates paths between the DOS and host
 * forms. The table is built from the environment on first use, unless a caller has set one before
 * that. DOS paths are first qualified as plain text against the table, then walked down the host
 * tree name by name, with the host helpers matching case. The way back works on a copy of the
 * table and picks the longest root that covers the host path. Drive numbers start at 1, so array
 * accesses use drive - 1.
 */
#include "platform/win/dosdrives.h"

#include "platform/win/dosdrives_host.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int driveC = 3;

std::mutex tableMutex;
std::optional<PdDriveTable> tableInUse;

bool validDrive(int drive)
{
    return drive >= 1 && drive <= PD_DRIVE_COUNT;
}

// A host root without its trailing slashes ("/" stays); empty when relative.
std::string cleanRoot(std::string_view root)
{
    // An empty result doubles as the refusal of a relative root. "/srv/c//" becomes "/srv/c"; the
    // size test keeps "/" from being emptied.
    if (root.empty() || root.front() != '/')
        return {};
    std::string out(root);
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

std::string homeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir == '/')
        return pw->pw_dir;
    return "/tmp";
}

std::string defaultDriveC()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored and the home directory is used instead.
    const std::string data = (xdg && *xdg == '/') ? std::string(xdg) : homeDirectory() + "/.local/share";
    return cleanRoot(data + "/paperdesk/c");
}

// The caller must hold tableMutex, both for the lazy construction and for as long as it uses the
// returned reference.
PdDriveTable& table()
{
    if (!tableInUse)
        tableInUse = PdDefaultDriveTable();
    return *tableInUse;
}

// Establishes what the rest relies on: a root is empty or absolute without trailing slashes, a
// current directory begins with a backslash, and the current drive is a valid index. The current
// drive may still be unmapped.
void normalize(PdDriveTable& t)
{
    for (int i = 0; i < PD_DRIVE_COUNT; ++i) {
        t.roots[i] = cleanRoot(t.roots[i]);
        if (t.currentDirs[i].empty() || t.currentDirs[i].front() != '\\')
            t.currentDirs[i] = "\\";
    }
    if (!validDrive(t.currentDrive))
        t.currentDrive = driveC;
}

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// A backslash is an ordinary character in a host name. Splitting only at '/' keeps such a name
// whole, so that IsDosName can refuse it instead of it turning into two DOS names.
bool isHostSeparator(char c)
{
    return c == '/';
}

// Splits a path into its names at the separators, empty names left out.
std::vector<std::string> splitNames(std::string_view path, bool (*separator)(char) = isSeparator)
{
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && separator(path[i]))
            ++i;
        std::size_t j = i;
        while (j < path.size() && !separator(path[j]))
            ++j;
        // A trailing run of separators leaves j equal to i, so "\A\\B\" gives just A and B.
        if (j > i)
            parts.emplace_back(path.substr(i, j - i));
        i = j;
    }
    return parts;
}

} // namespace

PdDriveTable PdDefaultDriveTable()
{
    PdDriveTable t;
    const char* list = std::getenv("PAPERDESK_DRIVES");
    // A non-empty list replaces the default Z: mapping altogether; only C: is filled in
    // afterwards.
    if (list && *list)
        PdParseDriveList(list, t);
    else
        t.roots['Z' - 'A'] = "/";
    if (t.roots[driveC - 1].empty())
        t.roots[driveC - 1] = defaultDriveC();
    normalize(t);
    return t;
}

// Good entries are stored even when others fail, and a later entry for the same letter replaces an
// earlier one.
BOOL PdParseDriveList(LPCSTR list, PdDriveTable& t)
{
    if (!list)
        return FALSE;
    BOOL allGood = TRUE;
    std::string_view rest = list;
    while (!rest.empty()) {
        const std::size_t semi = rest.find(';');
        std::string_view entry = rest.substr(0, semi);
        // The last entry has no ';'. Without the npos case, semi + 1 would wrap to 0 and the loop
        // would read the same text forever.
        rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
        while (!entry.empty() && entry.front() == ' ')
            entry.remove_prefix(1);
        while (!entry.empty() && entry.back() == ' ')
            entry.remove_suffix(1);
        // Blank entries, as in "C=/a;;Z=/", are passed over without making the result FALSE.
        if (entry.empty())
            continue;
        const std::size_t eq = entry.find('=');
        std::string_view letter = entry.substr(0, eq);
        if (letter.size() == 2 && letter[1] == ':')
            letter.remove_suffix(1);
        const char c = letter.size() == 1 ? letter[0] : '\0';
        const bool isLetter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const std::string root = eq == std::string_view::npos ? std::string{} : cleanRoot(entry.substr(eq + 1));
        if (!isLetter || root.empty()) {
            allGood = FALSE;
            continue;
        }
        // Clearing bit 0x20 turns a lower-case ASCII letter into upper case: 'c' (0x63) becomes
        // 'C' (0x43), index 2.
        t.roots[(c & ~0x20) - 'A'] = root;
    }
    return allGood;
}

PdDriveTable PdGetDriveTable()
{
    std::lock_guard lock(tableMutex);
    return table();
}

void PdSetDriveTable(const PdDriveTable& t)
{
    PdDriveTable copy = t;
    // Normalised before locking, so the mutex is held only for the move.
    normalize(copy);
    std::lock_guard lock(tableMutex);
    tableInUse = std::move(copy);
}

BOOL PdMapDrive(int drive, LPCSTR hostRoot)
{
    if (!validDrive(drive))
        return FALSE;
    std::string root;
    // A null or empty argument leaves root empty, which unmaps the drive; a root that cleanRoot
    // empties is refused.
    if (hostRoot && *hostRoot) {
        root = cleanRoot(hostRoot);
        if (root.empty())
            return FALSE;
    }
    std::lock_guard lock(tableMutex);
    table().roots[drive - 1] = root;
    // The old current directory belonged to the previous root, so it is reset along with the
    // mapping.
    table().currentDirs[drive - 1] = "\\";
    return TRUE;
}

std::string PdDriveRoot(int drive)
{
    if (!validDrive(drive))
        return {};
    std::lock_guard lock(tableMutex);
    return table().roots[drive - 1];
}

int PdQualifyPath(LPCSTR dosPath, std::string& full)
{
    if (!dosPath)
        return ERROR_PATH_NOT_FOUND;
    // Reads at most MAX_PATH characters, so an overlong input is refused without scanning to its
    // end.
    const std::size_t length = strnlen(dosPath, MAX_PATH);
    if (length >= static_cast<std::size_t>(MAX_PATH))
        return ERROR_FILENAME_EXCED_RANGE;
    std::string_view path(dosPath, length);
    if (path.empty())
        return ERROR_PATH_NOT_FOUND;

    int drive;
    std::string currentDir;
    {
        // The drive and its current directory are read under one lock so that they belong to the
        // same table; the rest works on copies.
        std::lock_guard lock(tableMutex);
        PdDriveTable& t = table();
        drive = t.currentDrive;
        if (path.size() >= 2 && path[1] == ':') {
            const char c = path[0];
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
                return ERROR_INVALID_NAME;
            drive = (c & ~0x20) - 'A' + 1;
            // What follows the colon may be relative or empty: "D:X" starts from D:'s own current
            // directory, and "D:" alone means that directory.
            path.remove_prefix(2);
        }
        if (t.roots[drive - 1].empty())
            return ERROR_INVALID_DRIVE;
        currentDir = t.currentDirs[drive - 1];
    }
    // Network names have no place in the drive table.
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]))
        return ERROR_PATH_NOT_FOUND;

    // Only a relative path starts with the current directory's names. With "\A\B" current on C:,
    // "..\X" begins as A, B, drops B and ends as "C:\A\X".
    std::vector<std::string> names;
    if (path.empty() || !isSeparator(path.front()))
        names = splitNames(currentDir);
    for (std::string& name : splitNames(path)) {
        if (name == ".")
            continue;
        if (name == "..") {
            // At the root there is nothing to drop, so "\..\X" is "\X".
            if (!names.empty())
                names.pop_back();
            continue;
        }
        if (!pdwin::IsDosName(name))
            return ERROR_INVALID_NAME;
        names.push_back(std::move(name));
    }

    std::string out;
    out += static_cast<char>('A' + drive - 1);
    out += ":\\";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i)
            out += '\\';
        out += names[i];
    }
    // Checked again because the current directory can make a short relative input too long. full
    // is assigned only on success.
    if (out.size() >= static_cast<std::size_t>(MAX_PATH))
        return ERROR_FILENAME_EXCED_RANGE;
    full = std::move(out);
    return 0;
}

int PdResolvePath(LPCSTR dosPath, std::string& hostPath, std::string* fullDosPath)
{
    std::string full;
    if (const int error = PdQualifyPath(dosPath, full))
        return error;
    const int drive = full[0] - 'A' + 1;
    std::string host = PdDriveRoot(drive);
    // Only C: is created on demand. A failure to create it is ignored here because the directory
    // test below reports it.
    if (drive == driveC && !pdwin::IsDirectory(host)) {
        std::error_code ignored;
        std::filesystem::create_directories(host, ignored);
    }
    if (!pdwin::IsDirectory(host))
        return ERROR_PATH_NOT_FOUND;

    // Skips the drive letter and colon. For "C:\" no names remain and the result is the drive's
    // root itself.
    const std::vector<std::string> names = splitNames(std::string_view(full).substr(2));
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (name.find_first_of("*?") != std::string::npos)
            return ERROR_INVALID_NAME;
        // An empty match means the name is missing. That is an error on the way, but the last name
        // is then kept as given, so callers can create it.
        const std::string match = pdwin::MatchName(host, name);
        const bool last = i + 1 == names.size();
        if (!last && match.empty())
            return ERROR_PATH_NOT_FOUND;
        host = pdwin::JoinPath(host, match.empty() ? name : match);
        if (!last && !pdwin::IsDirectory(host))
            return ERROR_PATH_NOT_FOUND;
    }
    hostPath = std::move(host);
    if (fullDosPath)
        *fullDosPath = std::move(full);
    return 0;
}

BOOL PdHostToDosPath(const std::string& hostPath, std::string& dosPath)
{
    if (hostPath.empty() || hostPath.front() != '/')
        return FALSE;
    // Folds "." and ".." by text alone, without following links.
    const std::string host = std::filesystem::path(hostPath).lexically_normal().string();
    // Working on a copy keeps the mutex free while realpath goes to the disk.
    const PdDriveTable t = PdGetDriveTable();

    int bestDrive = 0;
    std::size_t bestLength = 0;
    std::string_view bestRest;
    for (int i = 0; i < PD_DRIVE_COUNT; ++i) {
        if (t.roots[i].empty())
            continue;
        // A root is tried both as configured and with its links resolved, since a host path may
        // come in either form.
        std::vector<std::string> candidates{t.roots[i]};
        char resolved[PATH_MAX];
        if (realpath(t.roots[i].c_str(), resolved) && t.roots[i] != resolved)
            candidates.emplace_back(resolved);
        for (const std::string& root : candidates) {
            const bool isRoot = root == "/";
            // The character after the root must be '/', so "/srv/c" covers "/srv/c/x" but not
            // "/srv/cx".
            const bool covers = isRoot || host == root ||
                                (host.compare(0, root.size(), root) == 0 && host.size() > root.size() &&
                                 host[root.size()] == '/');
            // The comparison is strict, so the lowest drive letter wins among equally long roots.
            // With Z: on "/" and C: on "/srv/c", "/srv/c/x" goes to C:, as length 6 beats 1.
            if (covers && (bestDrive == 0 || root.size() > bestLength)) {
                bestDrive = i + 1;
                bestLength = root.size();
                bestRest = std::string_view(host).substr(isRoot ? 0 : root.size());
            }
        }
    }
    if (bestDrive == 0)
        return FALSE;

    std::string out;
    out += static_cast<char>('A' + bestDrive - 1);
    out += ':';
    const std::vector<std::string> names = splitNames(bestRest, isHostSeparator);
    // Each name brings its own backslash, so only the bare root needs one here: "C:\".
    if (names.empty())
        out += '\\';
    for (const std::string& name : names) {
        if (!pdwin::IsDosName(name))
            return FALSE;
        out += '\\';
        out += name;
    }
    if (out.size() >= static_cast<std::size_t>(MAX_PATH))
        return FALSE;
    dosPath = std::move(out);
    return TRUE;
}

std::string PdCurrentHostDirectory()
{
    std::string host;
    // PdResolvePath accepts a missing last name, so the directory itself still has to be checked.
    if (PdResolvePath(".", host) != 0 || !pdwin::IsDirectory(host))
        return {};
    return host;
}

// Several errno values share one DOS code, so the mapping cannot be reversed exactly: EROFS
// becomes ERROR_ACCESS_DENIED, which FailWithDosError turns into EACCES.
WORD PdDosErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case ENOSPC:
    case EDQUOT:
        return ERROR_HANDLE_DISK_FULL;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL:
        return ERROR_INVALID_NAME;
    default:
        return ERROR_GEN_FAILURE;
    }
}

namespace pdwin {

int CurrentDrive()
{
    std::lock_guard lock(tableMutex);
    return table().currentDrive;
}

bool SetCurrentDrive(int drive)
{
    std::lock_guard lock(tableMutex);
    // The range test must come first, as it guards the array index.
    if (!validDrive(drive) || table().roots[drive - 1].empty())
        return false;
    table().currentDrive = drive;
    return true;
}

std::string CurrentDir(int drive)
{
    std::lock_guard lock(tableMutex);
    return validDrive(drive) ? table().currentDirs[drive - 1] : std::string{};
}

// The text is stored without normalisation, so callers must pass the "\A\B" form; an empty text
// means the root, and a bad drive number is ignored.
void SetCurrentDir(int drive, std::string dosDir)
{
    std::lock_guard lock(tableMutex);
    if (validDrive(drive))
        table().currentDirs[drive - 1] = dosDir.empty() ? "\\" : std::move(dosDir);
}

} // namespace pdwin
