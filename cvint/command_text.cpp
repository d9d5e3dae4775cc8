/*
 * Turns the command text into settings, and a DOS or host path into a host path. parse makes one
 * left-to-right scan: skip blanks, take the name up to the '=', then a quoted or bare value. It
 * starts from the defaults of CommandText, and the first bad word discards the whole result, so no
 * half-applied settings are returned. Paths come back as written; parse does not call hostPath.
 */
#include "cvint/command_text.h"

#include "platform/win/dosdrives.h"

#include <cctype>
#include <cstring>

namespace cvcmd {

namespace {

std::string lower(std::string s)
{
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::optional<CommandText> parse(const char* text)
{
    CommandText out;
    if (!text)
        return out;
    // Looks at one character more than allowed: a result of 256 means too long, whatever the real
    // length.
    const std::size_t length = strnlen(text, MaxLength + 1);
    if (length > MaxLength)
        return std::nullopt;
    const std::string s(text, length);
    std::size_t i = 0;
    while (i < s.size()) {
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
            continue;
        }
        const auto eq = s.find('=', i);
        if (eq == std::string::npos)
            return std::nullopt;
        const std::string name = lower(s.substr(i, eq - i));
        if (name.find_first_of(" \t") != std::string::npos)
            return std::nullopt;
        std::string value;
        i = eq + 1;
        if (i < s.size() && s[i] == '"') {
            const auto close = s.find('"', i + 1);
            if (close == std::string::npos)
                return std::nullopt;
            value = s.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])))
                value += s[i++];
        }
        if (value.empty())
            return std::nullopt;
        if (name == "store") {
            // A repeated name overwrites the earlier value. defaultStore turns false even when the
            // text names the default directory itself.
            out.store = value;
            out.defaultStore = false;
        } else if (name == "dataset")
            out.dataset = value;
        else if (name == "work")
            out.work = value;
        else
            return std::nullopt;
    }
    return out;
}

std::optional<std::string> hostPath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    std::string host;
    if (PdResolvePath(path.c_str(), host) != 0)
        return std::nullopt;
    return host;
}

}  // namespace cvcmd
