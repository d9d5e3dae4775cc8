/*
 * Splits DOS paths into drive, directory, name and extension and joins them again. Both directions
 * write through copyPart, which cuts a part at its _MAX_ limit and skips a null output when
 * splitting. Slash and backslash both count as separators.
 */
#include "platform/win/dosruntime.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Copies at most size - 1 characters and terminates; nothing for a null out.
void copyPart(char* out, std::string_view part, int size)
{
    if (!out)
        return;
    // size must be at least 1, or the subtraction would wrap to a huge limit.
    const std::size_t n = std::min(part.size(), static_cast<std::size_t>(size - 1));
    part.copy(out, n);
    out[n] = '\0';
}

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

} // namespace

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext)
{
    // Reads at most _MAX_PATH - 1 characters; a null path gives four empty parts.
    std::string_view rest = path ? std::string_view(path, strnlen(path, _MAX_PATH - 1)) : std::string_view{};
    std::string_view drivePart;
    if (rest.size() >= 2 && rest[1] == ':') {
        drivePart = rest.substr(0, 2);
        rest.remove_prefix(2);
    }
    std::size_t nameStart = 0;
    // Ends up just behind the last separator: "C:\A\B.TXT" splits into "C:", "\A\", "B" and
    // ".TXT". Without a separator the directory is empty.
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (isSeparator(rest[i]))
            nameStart = i + 1;
    const std::string_view dirPart = rest.substr(0, nameStart);
    const std::string_view name = rest.substr(nameStart);
    std::size_t dot = name.rfind('.');
    // "." and ".." are names, not extensions.
    if (name == "." || name == "..")
        dot = std::string_view::npos;
    copyPart(drive, drivePart, _MAX_DRIVE);
    copyPart(dir, dirPart, _MAX_DIR);
    copyPart(fname, name.substr(0, dot), _MAX_FNAME);
    copyPart(ext, dot == std::string_view::npos ? std::string_view{} : name.substr(dot), _MAX_EXT);
}

void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext)
{
    if (!path)
        return;
    std::string out;
    if (drive && *drive) {
        // Only the first character counts, so "C" and "C:" give the same result.
        out += drive[0];
        out += ':';
    }
    if (dir && *dir) {
        out += dir;
        if (!isSeparator(out.back()))
            out += '\\';
    }
    if (fname)
        out += fname;
    if (ext && *ext) {
        if (*ext != '.')
            out += '.';
        out += ext;
    }
    // path must have room for _MAX_PATH characters, since that is the only limit applied.
    copyPart(path, out, _MAX_PATH);
}
