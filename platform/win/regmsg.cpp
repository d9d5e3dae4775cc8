// Registered message names: one number per name for the life of the process.
#include "platform/win/messages.h"

#include <cctype>
#include <map>
#include <string>

namespace {

constexpr UINT firstRegistered = 0xC000;
constexpr UINT lastRegistered = 0xFFFF;

// Orders names without regard to case, so "MyMsg" and "MYMSG" are one key; a name that is a prefix
// of another sorts first.
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const
    {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            const int ca = std::tolower(static_cast<unsigned char>(a[i]));
            const int cb = std::tolower(static_cast<unsigned char>(b[i]));
            if (ca != cb)
                return ca < cb;
        }
        return a.size() < b.size();
    }
};

std::map<std::string, UINT, NoCaseLess>& Registered()
{
    static std::map<std::string, UINT, NoCaseLess> names;
    return names;
}

} // namespace

UINT RegisterWindowMessage(LPCSTR name)
{
    if (name == nullptr || *name == '\0')
        return 0;
    auto& names = Registered();
    if (const auto found = names.find(name); found != names.end())
        return found->second;
    // Names are never removed, so the count gives the next free number: 0xC000 for the first name,
    // 0xC001 for the second. After 0x4000 names new ones get 0, while known names are still found.
    const UINT next = firstRegistered + static_cast<UINT>(names.size());
    if (next > lastRegistered)
        return 0;
    names.emplace(name, next);
    return next;
}
