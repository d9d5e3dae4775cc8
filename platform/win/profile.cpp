/*
 * Answers INI reads and writes by loading the named file into a pdwin::ProfileFile, then querying
 * or editing that object. Text reads end in answerString, which sorts list requests from value
 * lookups. The WIN.INI calls reuse the private ones with a fixed name, except that text reads of
 * the devices section first gain the system's printers in memory. A write checks its names before
 * it opens anything, then loads, edits and saves.
 */
#include "platform/win/profile.h"

#include "platform/win/dosdrives.h"
#include "platform/win/dosdrives_host.h"
#include "platform/win/module.h"
#include "platform/win/printers.h"
#include "platform/win/profile_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char windowsProfile[] = "WIN.INI";

// A profile name without drive or directory lies in the Windows directory.
bool profileHostPath(LPCSTR file, std::string& host)
{
    if (!file || !*file)
        return false;
    std::string dos = file;
    // C:APP.INI and SUB\APP.INI count as located and go on unchanged; APP.INI gets the directory
    // in front.
    if (dos.find_first_of("\\/:") == std::string::npos) {
        char dir[MAX_PATH];
        const UINT n = GetWindowsDirectory(dir, sizeof dir);
        if (n == 0 || n >= sizeof dir)
            return false;
        dos = std::string(dir) + "\\" + dos;
    }
    return PdResolvePath(dos.c_str(), host) == 0;
}

// The profile as it stands; empty when it is missing, unreadable or too big.
pdwin::ProfileFile readProfile(LPCSTR file)
{
    pdwin::ProfileFile profile;
    std::string host;
    // The load result can be dropped: LoadProfileFile empties the profile before it opens the
    // file, so after a failure lookups find nothing.
    if (profileHostPath(file, host))
        pdwin::LoadProfileFile(host, profile);
    return profile;
}

// Removes one pair, and just when both ends match: "'a'" gives 'a', while "a' and a lone quote
// stay as they are.
std::string_view withoutQuotes(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Cuts to what fits before the terminator: "printer" with size 5 gives "prin" and returns 4.
int copyText(std::string_view text, LPSTR ret, int size)
{
    if (!ret || size <= 0)
        return 0;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(ret, text.data(), n);
    ret[n] = '\0';
    return static_cast<int>(n);
}

// Names each 0-terminated and a second 0 after the last; a list that does not
// fit is cut, ended by two 0 bytes, and reported as size - 2.
int copyList(const std::vector<std::string>& names, LPSTR ret, int size)
{
    if (!ret || size <= 0)
        return 0;
    std::string list;
    for (const std::string& name : names) {
        list += name;
        list += '\0';
    }
    // list already holds a 0 after each name, so the + 1 is the closing one: "ab" and "c" make 5
    // bytes, need size 6 and return 5.
    if (list.size() + 1 <= static_cast<std::size_t>(size)) {
        std::memcpy(ret, list.data(), list.size());
        ret[list.size()] = '\0';
        if (list.empty() && size >= 2)
            ret[1] = '\0';
        return static_cast<int>(list.size());
    }
    // Without this case size - 2 would be negative and become a huge count in memcpy.
    if (size == 1) {
        ret[0] = '\0';
        return 0;
    }
    // "ab" and "c" with size 4 leave the bytes a, b, 0, 0 and return 2.
    std::memcpy(ret, list.data(), static_cast<std::size_t>(size - 2));
    ret[size - 2] = '\0';
    ret[size - 1] = '\0';
    return size - 2;
}

// A line break inside a name or value would be read back as a further line; a value of "1\n[x]"
// would open a section.
bool breaksLines(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

namespace {

int answerString(const pdwin::ProfileFile& profile, LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR ret,
                 int size)
{
    if (!section)
        return copyList(profile.sectionNames(), ret, size);
    if (!key)
        return copyList(profile.keyNames(section), ret, size);
    // A key that is present with nothing after its '=' counts as found and gives empty text, not
    // the default.
    if (const std::optional<std::string_view> value = profile.value(section, key))
        return copyText(withoutQuotes(*value), ret, size);
    std::string_view fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && (fallback.back() == ' ' || fallback.back() == '\t'))
        fallback.remove_suffix(1);
    return copyText(fallback, ret, size);
}

bool isDevices(LPCSTR section)
{
    if (!section)
        return false;
    const std::string_view s = section, devices = "devices";
    return s.size() == devices.size()
           && std::equal(s.begin(), s.end(), devices.begin(), [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

} // namespace

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR ret, int size, LPCSTR file)
{
    return answerString(readProfile(file), section, key, defaultValue, ret, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file)
{
    if (!section || !key)
        return static_cast<UINT>(defaultValue);
    // Needs a name of its own: value is a view into the lines of this profile.
    const pdwin::ProfileFile profile = readProfile(file);
    const std::optional<std::string_view> value = profile.value(section, key);
    if (!value)
        return static_cast<UINT>(defaultValue);
    const std::string_view text = withoutQuotes(*value);
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++i;
    long long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        // Capping at each digit keeps the next n * 10 + 9 within long long, however long the
        // number is.
        if (n > 0xFFFFFFFFLL)
            n = 0xFFFFFFFFLL;
    }
    return static_cast<UINT>(negative ? -n : n);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file)
{
    // Nothing is cached between calls, so a call with all three null has nothing to flush and
    // succeeds.
    if (!section)
        return !key && !value ? TRUE : FALSE;
    const std::string_view sectionName = section;
    if (breaksLines(sectionName) || sectionName.find(']') != std::string_view::npos)
        return FALSE;
    if (key) {
        const std::string_view keyName = key;
        // Each of these would make the line unfindable later: keyOf splits at the first '=' and
        // skips lines that start, after blanks, with ';' or '['.
        if (breaksLines(keyName) || keyName.find('=') != std::string_view::npos ||
            pdwin::TrimBlanks(keyName).empty() || pdwin::TrimBlanks(keyName).front() == ';' ||
            pdwin::TrimBlanks(keyName).front() == '[')
            return FALSE;
    }
    if (value && breaksLines(value))
        return FALSE;

    std::string host;
    if (!profileHostPath(file, host))
        return FALSE;
    pdwin::ProfileFile profile;
    switch (pdwin::LoadProfileFile(host, profile)) {
    case pdwin::LoadResult::Loaded:
        break;
    case pdwin::LoadResult::Missing:
        // A deletion has nothing to do here and must not create the file.
        if (!key || !value)
            return TRUE;
        break;
    // An unreadable file leaves the profile empty; saving it would replace the old contents with
    // the new line alone.
    default:
        return FALSE;
    }
    bool changed;
    // The key is tested first, so a null key removes the section even when a value is given.
    if (!key)
        changed = profile.removeSection(section);
    else if (!value)
        changed = profile.removeKey(section, key);
    else
        changed = profile.setValue(section, key, value);
    if (!changed)
        return TRUE;
    return pdwin::SaveProfileFile(host, profile) ? TRUE : FALSE;
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR ret, int size)
{
    if (!isDevices(section))
        return GetPrivateProfileString(section, key, defaultValue, ret, size, windowsProfile);
    // The printers of the system are installed printers, as those of
    // Windows are in WIN.INI; an entry of the file keeps its own value.
    pdwin::ProfileFile profile = readProfile(windowsProfile);
    // The additions stay in this local profile and are not saved to WIN.INI.
    for (const std::string& printer : PdSystemPrinters())
        if (!profile.value("devices", printer))
            profile.setValue("devices", printer, PdSystemPrinterEntry);
    return answerString(profile, section, key, defaultValue, ret, size);
}

// Reads the file alone: a system printer without an entry in WIN.INI gives the default here.
UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue)
{
    return GetPrivateProfileInt(section, key, defaultValue, windowsProfile);
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value)
{
    return WritePrivateProfileString(section, key, value, windowsProfile);
}
