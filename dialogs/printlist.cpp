/*
 * Builds the list of printer choices from the profile's devices section. One call fetches the
 * device names, a second call for each name fetches its driver and ports, and each port gives one
 * entry.
 */
#include "dialogs/printlist.h"

#include "core/dtstring.h"
#include "platform/win/profile.h"

#include <cstring>

namespace {

constexpr int kDefaultPrinter = 1621;
constexpr int kOnWord = 1620;
// The longest list of device names read from the profile, and of an entry.
constexpr int kDeviceNamesSize = 1024;
constexpr std::size_t kEntrySize = 127;

std::vector<std::string> Split(const std::string& text, const char* separators)
{
    std::vector<std::string> parts;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(separators, at)) != std::string::npos) {
        // Runs of separators leave no empty parts. After the last part the position is npos, which
        // ends the loop.
        const std::size_t end = text.find_first_of(separators, at);
        parts.push_back(text.substr(at, end - at));
        at = end;
    }
    return parts;
}

void AddEntry(std::vector<std::string>& entries, const std::string& device, const std::string& on,
              const std::string& port)
{
    std::string entry = device + " " + on + " " + port;
    // Longer entries are cut to 127 characters, which shortens the port at the end first.
    if (entry.size() > kEntrySize)
        entry.resize(kEntrySize);
    entries.push_back(std::move(entry));
}

} // namespace

std::vector<std::string> cvPrinterEntries()
{
    cvStrings strings;
    std::vector<std::string> entries{strings.cvGetStringCopy(kDefaultPrinter)};
    const std::string on = strings.cvGetStringCopy(kOnWord);

    char names[kDeviceNamesSize] = {};
    // A null key asks for all key names at once, each ended by a zero; the loop steps from one to
    // the next by its length plus one.
    const int length = GetProfileString("devices", nullptr, "", names, sizeof names);
    // The section holds the system's printers too, as installed devices.
    for (int at = 0; at < length && names[at]; at += static_cast<int>(std::strlen(names + at)) + 1) {
        const char* device = names + at;
        char value[256] = {};
        GetProfileString("devices", device, "", value, sizeof value);
        const std::vector<std::string> parts = Split(value, ", ");
        // Part 0 is the driver, so ports start at 1: "winspool,LPT1:,LPT2:" gives two entries.
        for (std::size_t i = 1; i < parts.size(); ++i)
            AddEntry(entries, device, on, parts[i]);
    }
    return entries;
}
