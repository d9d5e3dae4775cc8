/*
 * Keeps an INI file as a plain list of lines and works out sections, keys and values from them at
 * each query, so comments and lines it does not understand survive edits around them. sectionOf
 * and keyOf hold the reading rules; lookups and removals walk the lines with a flag that each
 * header switches on or off. LoadProfileFile fills a profile through parse, and SaveProfileFile
 * writes what text puts together. Views handed out point into the stored lines and hold until the
 * profile is changed or destroyed.
 */
#include "platform/win/profile_file.h"

#include "platform/win/dosdrives_host.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace pdwin {

namespace {

// Binary junk may hold 0 bytes; a name ends at the first.
std::string_view untilZero(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

// " [ Fonts ] x" gives "Fonts". A missing ']' is accepted, the name then running to the end of the
// line, and "[]" is still a header, so it ends the section before it.
std::optional<std::string_view> sectionOf(std::string_view line)
{
    const std::string_view t = TrimBlanks(line);
    if (t.empty() || t.front() != '[')
        return std::nullopt;
    const std::string_view inner = t.substr(1);
    return untilZero(TrimBlanks(inner.substr(0, inner.find(']'))));
}

// Both are views into the line given to keyOf and go stale when that line is changed or erased.
struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// Splits at the first '=', so "a = b=c" gives key "a" and value "b=c". A line without '=' or with
// nothing before it is not a key.
std::optional<KeyLine> keyOf(std::string_view line)
{
    const std::string_view t = TrimBlanks(line);
    if (t.empty() || t.front() == ';' || t.front() == '[')
        return std::nullopt;
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    const std::string_view key = untilZero(TrimBlanks(t.substr(0, eq)));
    if (key.empty())
        return std::nullopt;
    return KeyLine{key, TrimBlanks(t.substr(eq + 1))};
}

bool isBlank(std::string_view line)
{
    return TrimBlanks(line).empty();
}

// The first spelling met is the one listed; later ones that differ in case are dropped.
void addUnique(std::vector<std::string>& names, std::string_view name)
{
    for (const std::string& n : names)
        if (pdwin::EqualNoCase(n, name))
            return;
    names.emplace_back(name);
}

} // namespace

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

void ProfileFile::parse(std::string_view bytes)
{
    lines_.clear();
    lineEnd_ = "\n";
    endsWithLineEnd_ = true;
    // An empty file keeps the defaults set above: "\n" as line end, and one after the last line.
    if (bytes.empty())
        return;
    std::size_t start = 0;
    // "a\r\nb" gives the lines "a" and "b", line end "\r\n" and endsWithLineEnd_ false. For "a\n"
    // the loop stops at the end of the bytes, so no empty last line is added.
    while (start < bytes.size()) {
        const std::size_t nl = bytes.find('\n', start);
        std::string_view line = bytes.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        const bool hadCr = !line.empty() && line.back() == '\r';
        if (hadCr)
            line.remove_suffix(1);
        if (lines_.empty() && hadCr)
            lineEnd_ = "\r\n";
        lines_.emplace_back(line);
        if (nl == std::string_view::npos) {
            endsWithLineEnd_ = false;
            break;
        }
        start = nl + 1;
    }
}

std::string ProfileFile::text() const
{
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i)
            out += lineEnd_;
        out += lines_[i];
    }
    // A profile whose lines were all removed gives no bytes, not a lone line end.
    if (!lines_.empty() && endsWithLineEnd_)
        out += lineEnd_;
    return out;
}

std::vector<std::string> ProfileFile::sectionNames() const
{
    std::vector<std::string> names;
    for (const std::string& line : lines_)
        if (const auto s = sectionOf(line))
            addUnique(names, *s);
    return names;
}

std::vector<std::string> ProfileFile::keyNames(std::string_view section) const
{
    std::vector<std::string> names;
    bool inside = false;
    for (const std::string& line : lines_) {
        // Each header sets the flag anew, so a section that occurs twice is read as one and a
        // different header closes it.
        if (const auto s = sectionOf(line))
            inside = pdwin::EqualNoCase(*s, TrimBlanks(section));
        else if (inside)
            if (const auto k = keyOf(line))
                addUnique(names, k->key);
    }
    return names;
}

std::optional<std::string_view> ProfileFile::value(std::string_view section, std::string_view key) const
{
    bool inside = false;
    for (const std::string& line : lines_) {
        if (const auto s = sectionOf(line))
            inside = pdwin::EqualNoCase(*s, TrimBlanks(section));
        else if (inside)
            if (const auto k = keyOf(line); k && pdwin::EqualNoCase(k->key, TrimBlanks(key)))
                return k->value;
    }
    return std::nullopt;
}

// Works on the first section of that name. If the key stands only in a later one, the new line
// goes into the first, where value finds it before the other.
bool ProfileFile::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    // A header equal to the number of lines means not found; it also serves as the loop's stop
    // condition.
    std::size_t header = lines_.size();
    for (std::size_t i = 0; i < lines_.size() && header == lines_.size(); ++i)
        if (const auto s = sectionOf(lines_[i]); s && pdwin::EqualNoCase(*s, TrimBlanks(section)))
            header = i;
    if (header == lines_.size()) {
        if (!lines_.empty() && !isBlank(lines_.back()))
            lines_.emplace_back();
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(std::string(key) + "=" + std::string(value));
        return true;
    }
    // A new key goes after the last non-blank line, so blank lines before the next header stay
    // there: with "[a]", "x=1", "", "[b]" it is inserted at index 2.
    std::size_t lastContent = header;
    for (std::size_t i = header + 1; i < lines_.size() && !sectionOf(lines_[i]); ++i) {
        if (const auto k = keyOf(lines_[i]); k && pdwin::EqualNoCase(k->key, TrimBlanks(key))) {
            // Keeps the key's spelling from the file. Blanks around '=' are lost, so "X = 1" set
            // to 1 becomes "X=1" and counts as a change.
            std::string line = std::string(k->key) + "=" + std::string(value);
            if (line == lines_[i])
                return false;
            lines_[i] = std::move(line);
            return true;
        }
        if (!isBlank(lines_[i]))
            lastContent = i;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastContent + 1),
                  std::string(key) + "=" + std::string(value));
    return true;
}

// Removes all matches in all sections of that name; if one were left, value would then find it.
bool ProfileFile::removeKey(std::string_view section, std::string_view key)
{
    bool inside = false;
    bool changed = false;
    for (std::size_t i = 0; i < lines_.size();) {
        if (const auto s = sectionOf(lines_[i])) {
            inside = pdwin::EqualNoCase(*s, TrimBlanks(section));
        } else if (inside) {
            if (const auto k = keyOf(lines_[i]); k && pdwin::EqualNoCase(k->key, TrimBlanks(key))) {
                lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
                // The next line has moved to index i, so i must not advance.
                continue;
            }
        }
        ++i;
    }
    return changed;
}

bool ProfileFile::removeSection(std::string_view section)
{
    bool inside = false;
    bool changed = false;
    for (std::size_t i = 0; i < lines_.size();) {
        if (const auto s = sectionOf(lines_[i]))
            inside = pdwin::EqualNoCase(*s, TrimBlanks(section));
        // The flag is already set for the header line itself, so it goes together with its keys,
        // comments and blank lines. Lines before the first header stay, since the flag starts out
        // false.
        if (inside) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
            continue;
        }
        ++i;
    }
    return changed;
}

LoadResult LoadProfileFile(const std::string& hostPath, ProfileFile& profile)
{
    profile.parse({});
    // Without O_NONBLOCK a FIFO under the file's name would hold the reader
    // until someone opened its other end.
    const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // Missing lets a caller create the file, so it is kept for errors that show there is none;
    // ENOTDIR means that a part of the path is not a directory.
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? LoadResult::Missing : LoadResult::Unreadable;
    struct stat st {};
    // The checks use the open descriptor, so they concern the very file that is read, even if the
    // name is changed meanwhile. Non-blocking mode is switched off once the file is known to be
    // regular.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<unsigned long long>(st.st_size) > kMaxProfileFileBytes ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
        return LoadResult::Unreadable;
    }
    std::string bytes;
    char chunk[8192];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // The size is checked again because the file may grow after fstat. A negative n is tested
        // first, as the cast would turn it into a huge number.
        if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > kMaxProfileFileBytes) {
            close(fd);
            return LoadResult::Unreadable;
        }
        if (n == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    close(fd);
    profile.parse(bytes);
    return LoadResult::Loaded;
}

bool SaveProfileFile(const std::string& hostPath, const ProfileFile& profile)
{
    // Through a link the file it names is replaced, not the link.
    std::string target = hostPath;
    char real[PATH_MAX];
    // realpath fails for a file that does not exist yet; the given path is then used as it is.
    if (realpath(hostPath.c_str(), real))
        target = real;
    struct stat old {};
    const bool existed = stat(target.c_str(), &old) == 0;

    const std::size_t slash = target.rfind('/');
    // For /x.ini the slash is at 0 and substr would give an empty directory.
    const std::string dir = slash == 0 ? "/" : target.substr(0, slash);
    const std::string base = target.substr(slash + 1);
    std::string temp;
    int fd = -1;
    // The new file lies in the target's directory because rename cannot cross file systems. O_EXCL
    // refuses a name in use, and the next attempt then tries another; other errors end the search.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        temp = pdwin::JoinPath(dir, "." + base + "." + std::to_string(getpid()) + "." + std::to_string(now.tv_nsec) +
                                     std::to_string(attempt) + ".new");
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    const std::string bytes = profile.text();
    bool ok = true;
    // write may take fewer bytes than offered, so the loop goes on from done; a result of 0 counts
    // as failure and cannot loop forever.
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    // Set before the rename, so that the file does not appear under its name with other
    // permissions.
    if (ok && existed)
        ok = fchmod(fd, old.st_mode & 07777) == 0;
    // The data must reach the disk before the rename, or a crash could leave the name on an
    // incomplete file. close stands on the left of && so that it runs after a failure too.
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

} // namespace pdwin
