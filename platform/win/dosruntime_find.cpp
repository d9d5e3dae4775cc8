/*
 * Runs DOS wildcard searches over host directories. _dos_findfirst lists the directory once,
 * filters by name and attributes, sorts the matches and hangs them on the caller's find_t.
 * _dos_findnext then hands out one entry per call from that list, so entries created or deleted
 * later do not alter a running search. The caller must pass the same find_t on, since its state
 * member holds the list and the position.
 */
#include "platform/win/dosruntime.h"

#include "platform/win/dosdrives.h"
#include "platform/win/dosdrives_host.h"
#include "platform/win/files.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <string>
#include <string_view>
#include <vector>

struct PdFindState {
    std::vector<find_t> entries;
    // Index of the entry to hand out next; equal to entries.size() once the search is used up.
    std::size_t next = 0;
};

namespace {

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// '*' any run, '?' one character or nothing at the end of the part; no
// regard to case. Backtracks only to the last '*', so hostile patterns stay
// linear in practice.
bool matchPart(std::string_view pattern, std::string_view name)
{
    // star and starName remember the last '*' and where its run began. For "*AB" and "AAB" the
    // first try fails at the second A, so the run grows to one character and "AB" is tried again
    // from there.
    std::size_t p = 0, n = 0, star = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starName = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?'))
        ++p;
    return p == pattern.size();
}

// DOS matching: a pattern with a dot matches name and extension (from the
// last dot) apart, so "*.*" matches every name and "*." those without one.
bool dosMatch(std::string_view pattern, std::string_view name)
{
    // These two also let "." and ".." through, which otherwise match only when spelled out.
    if (pattern == "*" || pattern == "*.*")
        return true;
    if (name == "." || name == "..")
        return pdwin::EqualNoCase(pattern, name);
    const std::size_t pdot = pattern.rfind('.');
    if (pdot == std::string_view::npos)
        return matchPart(pattern, name);
    const std::size_t ndot = name.rfind('.');
    // Without a dot ndot is npos and base is the whole name. "a.b.txt" splits into "a.b" and
    // "txt".
    const std::string_view base = name.substr(0, ndot);
    const std::string_view ext = ndot == std::string_view::npos ? std::string_view{} : name.substr(ndot + 1);
    return matchPart(pattern.substr(0, pdot), base) && matchPart(pattern.substr(pdot + 1), ext);
}

// Names equal but for case fall back to an exact comparison, which keeps their order fixed.
bool lessNoCase(const find_t& a, const find_t& b)
{
    const int n = strcasecmp(a.name, b.name);
    return n != 0 ? n < 0 : std::strcmp(a.name, b.name) < 0;
}

// Leaves state out on purpose: the target is the caller's entry, which needs its own state to
// continue the search.
void copyEntry(const find_t& from, find_t* to)
{
    to->attrib = from.attrib;
    to->wr_time = from.wr_time;
    to->wr_date = from.wr_date;
    to->size = from.size;
    std::memcpy(to->name, from.name, sizeof to->name);
}

} // namespace

unsigned _dos_findfirst(const char* pattern, unsigned attrib, find_t* entry)
{
    if (!entry)
        return ERROR_INVALID_NAME;
    // Drops an earlier search first, so that after a failure here _dos_findnext reports no more
    // files instead of continuing the old one.
    entry->state.reset();
    std::string full;
    if (const int e = PdQualifyPath(pattern, full))
        return static_cast<unsigned>(e);
    const std::size_t slash = full.rfind('\\');
    const std::string namePattern = full.substr(slash + 1);
    // "C:\WORK\*.*" gives "C:\WORK". In a root the slash is at 2, and "C:" gets its backslash back
    // to name the root.
    const std::string dirDos = full.substr(0, std::max<std::size_t>(slash, 2)) + (slash == 2 ? "\\" : "");
    if (namePattern.empty())
        return ERROR_FILE_NOT_FOUND;
    std::string dirHost;
    if (PdResolvePath(dirDos.c_str(), dirHost) != 0 || !pdwin::IsDirectory(dirHost))
        return ERROR_PATH_NOT_FOUND;
    // A search for the volume label alone finds nothing.
    if (attrib == _A_VOLID)
        return ERROR_FILE_NOT_FOUND;

    std::vector<std::string> names;
    if (!pdwin::ListDirectory(dirHost, names))
        return ERROR_PATH_NOT_FOUND;
    // As in DOS, a root directory has no "." and ".." entries.
    if (slash != 2) {
        names.emplace_back(".");
        names.emplace_back("..");
    }
    auto state = std::make_shared<PdFindState>();
    for (const std::string& name : names) {
        // Names no DOS path can reach are not shown.
        if (!pdwin::IsDosName(name) || name.size() >= sizeof entry->name)
            continue;
        if (!dosMatch(namePattern, name))
            continue;
        pdwin::EntryStatus status;
        if (!pdwin::GetEntryStatus(pdwin::JoinPath(dirHost, name), name, status))
            continue;
        // Plain files always match; hidden, system and directory entries only
        // when the mask asks for them.
        if (status.attrib & (_A_HIDDEN | _A_SYSTEM | _A_SUBDIR) & ~attrib)
            continue;
        find_t found;
        found.attrib = static_cast<unsigned char>(status.attrib);
        found.size = static_cast<long>(status.size);
        PdTimeToDosDateTime(status.modified, &found.wr_date, &found.wr_time);
        // Fits with its terminator because longer names were skipped above.
        std::memcpy(found.name, name.c_str(), name.size() + 1);
        state->entries.push_back(found);
    }
    if (state->entries.empty())
        return ERROR_FILE_NOT_FOUND;
    // Makes the result independent of the order in which the host lists names.
    std::sort(state->entries.begin(), state->entries.end(), lessNoCase);
    entry->state = std::move(state);
    // The list is not empty, so this fills entry with the first match and returns 0.
    return _dos_findnext(entry);
}

unsigned _dos_findnext(find_t* entry)
{
    if (!entry || !entry->state || entry->state->next >= entry->state->entries.size())
        return ERROR_NO_MORE_FILES;
    // Holds the list by a second reference while entry is being written.
    const std::shared_ptr<PdFindState> keep = entry->state;
    copyEntry(keep->entries[keep->next++], entry);
    return 0;
}
