/*
 * Builds the text of a C header from a map of names to ids, and derives the include guard from the
 * header's file name. Both functions only return strings; writing the file is left to the caller.
 */
#include "tools/strc/idheader.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace strc {

std::string BuildIdHeader(const std::map<std::string, int>& names, const std::string& guard,
                          const std::string& source)
{
    std::vector<std::pair<int, std::string>> byId;
    for (const auto& [name, id] : names)
        byId.emplace_back(id, name);
    // The map is ordered by name; the pairs sort by id first, then by name.
    std::sort(byId.begin(), byId.end());
    std::string out = "// The named string ids of " + source + ", written by pdstrc: edit the source, not this.\n";
    out += "#ifndef " + guard + "\n#define " + guard + "\n\n";
    for (const auto& [id, name] : byId)
        out += "#define " + name + " " + std::to_string(id) + "\n";
    out += "\n#endif\n";
    return out;
}

std::string GuardFor(const std::string& fileName)
{
    std::string guard = "PAPERDESK_";
    for (unsigned char c : fileName)
        guard += std::isalnum(c) ? static_cast<char>(std::toupper(c)) : '_';
    return guard;
}

} // namespace strc
