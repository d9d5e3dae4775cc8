// One profile file in memory as its lines, with the INI reading rules and the
// edits that keep every other line as it was (platform only).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pdwin {

// Largest profile file read or rewritten.
constexpr std::size_t kMaxProfileFileBytes = 1u << 20;

// Blanks and tabs off both ends.
std::string_view TrimBlanks(std::string_view text);

class ProfileFile {
public:
    // Splits file bytes into lines; the line-end style of the first line is
    // kept for the lines written later.
    void parse(std::string_view bytes);
    // The file's bytes again.
    std::string text() const;

    // Section names in file order, each once.
    std::vector<std::string> sectionNames() const;
    // Key names of a section (all its occurrences) in file order, each once.
    std::vector<std::string> keyNames(std::string_view section) const;
    // The trimmed value of the first such key in such a section.
    std::optional<std::string_view> value(std::string_view section, std::string_view key) const;

    // Each returns whether the file changed.
    bool setValue(std::string_view section, std::string_view key, std::string_view value);
    bool removeKey(std::string_view section, std::string_view key);
    bool removeSection(std::string_view section);

private:
    std::vector<std::string> lines_;
    std::string lineEnd_ = "\n";
    bool endsWithLineEnd_ = true;
};

enum class LoadResult { Loaded, Missing, Unreadable };

// Reads a host file into a profile (empty unless Loaded). Files over
// kMaxProfileFileBytes count as Unreadable.
LoadResult LoadProfileFile(const std::string& hostPath, ProfileFile& profile);

// Writes a profile to a new file beside the host file and renames it over
// it, keeping the old file's permissions; false when anything fails (the old
// file then stays as it was).
bool SaveProfileFile(const std::string& hostPath, const ProfileFile& profile);

} // namespace pdwin
