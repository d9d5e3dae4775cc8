/*
 * Answers questions about host directories and files for the DOS path code, chiefly which host
 * name a DOS name stands for. An exact name is settled by one lstat; other spellings go through a
 * mutex-guarded cache of directory listings, each valid only while its directory's stamp is
 * unchanged. NameChange brackets a change made by this program: it checks the listing before the
 * change and corrects or drops it afterwards. The remaining helpers join and test paths, convert
 * DOS errors to errno and derive DOS attributes.
 */
#include "platform/win/dosdrives_host.h"

#include "platform/win/dosruntime.h"
#include "platform/win/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <mutex>
#include <unistd.h>
#include <unordered_map>

namespace pdwin {

namespace {
// Folds ASCII letters only, whatever the locale; bytes of other characters stay as they are.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

bool IsDosName(std::string_view name)
{
    // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and be
    // refused as control characters.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr("<>|\":\\/", c))
            return false;
    return true;
}

namespace {
std::atomic<unsigned long> listed{0};
} // namespace

unsigned long directoriesListed() { return listed.load(); }

bool ListDirectory(const std::string& dir, std::vector<std::string>& names)
{
    // Counted before opendir, so failed attempts count too.
    ++listed;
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

namespace {

std::string lowered(std::string_view name)
{
    std::string out(name);
    for (char& c : out)
        c = lower(c);
    return out;
}

// What identifies a directory's state: device, inode and modification time.
struct DirStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec modified {};
    bool operator==(const DirStamp& o) const
    {
        return dev == o.dev && ino == o.ino && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

// Follows links, so a linked directory carries the stamp of its target.
bool stampOf(const std::string& dir, DirStamp& stamp)
{
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0)
        return false;
    stamp = DirStamp{st.st_dev, st.st_ino, st.st_mtim};
    return true;
}

// The remembered listings: per directory its names by their lower-case form.
class Listings {
public:
    // The first name in byte order equal to name without regard to case;
    // empty when there is none.
    std::string find(const std::string& dir, std::string_view name)
    {
        std::lock_guard lock(mutex_);
        DirStamp now;
        // The stamp is taken before the directory is read. If the directory changes during the
        // reading, the listing keeps the older stamp and the next look-up reads it again.
        if (!stampOf(dir, now))
            return {};
        auto it = dirs_.find(dir);
        if (it == dirs_.end() || !(it->second.stamp == now)) {
            std::vector<std::string> names;
            if (!ListDirectory(dir, names))
                return {};
            // A full cache is emptied as a whole instead of evicting single entries; the listings
            // are rebuilt on demand.
            if (dirs_.size() >= maxDirectories)
                dirs_.clear();
            Listing& l = dirs_[dir];
            l = Listing{now, {}};
            for (std::string& n : names)
                l.byLower[lowered(n)].push_back(std::move(n));
            // Clearing or inserting may have invalidated the iterator, so it is fetched again.
            it = dirs_.find(dir);
        }
        const auto found = it->second.byLower.find(lowered(name));
        // The list can be empty because update() takes out names but leaves their key.
        if (found == it->second.byLower.end() || found->second.empty())
            return {};
        // Makes the choice independent of the order readdir gives: of "Readme" and "README" the
        // latter wins, as 'E' (0x45) sorts before 'e' (0x65).
        return *std::min_element(found->second.begin(), found->second.end());
    }

    // Only a listing that passes this test before a change may be given to update(); otherwise the
    // new stamp would hide changes by others.
    bool isCurrent(const std::string& dir)
    {
        std::lock_guard lock(mutex_);
        const auto it = dirs_.find(dir);
        DirStamp now;
        return it != dirs_.end() && stampOf(dir, now) && it->second.stamp == now;
    }

    // After a change of ours that found the listing current: the name
    // entered or taken out, and the directory's new stamp.
    void update(const std::string& dir, const std::string& name, bool added)
    {
        std::lock_guard lock(mutex_);
        const auto it = dirs_.find(dir);
        if (it == dirs_.end())
            return;
        // The change has altered the directory's modification time. Taking the new stamp keeps the
        // listing usable without another reading; if that fails, the listing is dropped.
        DirStamp now;
        if (!stampOf(dir, now)) {
            dirs_.erase(it);
            return;
        }
        std::vector<std::string>& same = it->second.byLower[lowered(name)];
        const auto at = std::find(same.begin(), same.end(), name);
        if (added && at == same.end())
            same.push_back(name);
        else if (!added && at != same.end())
            same.erase(at);
        it->second.stamp = now;
    }

    void forget(const std::string& dir)
    {
        std::lock_guard lock(mutex_);
        dirs_.erase(dir);
    }

private:
    // Enough for the directories one save works in.
    static constexpr std::size_t maxDirectories = 32;
    struct Listing {
        DirStamp stamp;
        // Maps a lower-case form to the real spellings, as a host directory may hold both "a.txt"
        // and "A.TXT".
        std::unordered_map<std::string, std::vector<std::string>> byLower;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Listing> dirs_;
};

Listings& listings()
{
    static Listings all;
    return all;
}

} // namespace

// The exact test comes first, so a name spelled correctly never causes a directory reading.
std::string MatchName(const std::string& dir, std::string_view dosName)
{
    if (Exists(JoinPath(dir, dosName)))
        return std::string(dosName);
    return listings().find(dir, dosName);
}

// Must be constructed before the change, since the change itself makes the listing look outdated.
// "/a/b" splits into "/a" and "b", "/x" into "/" and "x"; a path without a slash leaves dir_
// empty, and added() and removed() then do nothing.
NameChange::NameChange(const std::string& hostPath)
{
    const std::size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos)
        return;
    dir_ = slash == 0 ? "/" : hostPath.substr(0, slash);
    name_ = hostPath.substr(slash + 1);
    current_ = listings().isCurrent(dir_);
}

void NameChange::added()
{
    if (current_)
        listings().update(dir_, name_, true);
    else if (!dir_.empty())
        listings().forget(dir_);
}

void NameChange::removed()
{
    if (current_)
        listings().update(dir_, name_, false);
    else if (!dir_.empty())
        listings().forget(dir_);
}

std::string JoinPath(const std::string& dir, std::string_view name)
{
    std::string out = dir;
    if (out.empty() || out.back() != '/')
        out += '/';
    out += name;
    return out;
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

int FailWithDosError(WORD error)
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
    // Codes without a case of their own, ERROR_ACCESS_DENIED among them, are reported as EACCES.
    default:
        errno = EACCES;
        break;
    }
    return -1;
}


bool GetEntryStatus(const std::string& hostPath, std::string_view name, EntryStatus& status)
{
    struct stat st {};
    // A link whose target is missing fails stat but passes lstat; it is then described as the link
    // itself and gets _A_SYSTEM below.
    if (stat(hostPath.c_str(), &st) != 0 && lstat(hostPath.c_str(), &st) != 0)
        return false;
    unsigned attrib = 0;
    if (S_ISDIR(st.st_mode)) {
        attrib |= _A_SUBDIR;
    } else if (S_ISREG(st.st_mode)) {
        attrib |= _A_ARCH;
        // Asks whether this user may write the file instead of decoding the mode bits.
        if (access(hostPath.c_str(), W_OK) != 0)
            attrib |= _A_RDONLY;
    } else {
        attrib |= _A_SYSTEM;
    }
    // Hidden is added to the type bits, so a regular ".x" that can be written gets _A_ARCH |
    // _A_HIDDEN.
    if (!name.empty() && name.front() == '.' && name != "." && name != "..")
        attrib |= _A_HIDDEN;
    status.attrib = attrib;
    status.size = S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : 0;
    status.modified = static_cast<long long>(st.st_mtim.tv_sec);
    return true;
}

} // namespace pdwin
