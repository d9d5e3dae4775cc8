// The DMS command text: blank-separated words name=value, a value in double
// quotes may hold blanks. Known names (case ignored):
//   store=<dir>    the store directory, a DOS path (C:\CORVANE) or a host
//                  path beginning with '/'; default C:\CORVANE
//   dataset=<name> the dataset to start in; default the user's own, else the first
//   work=<dir>     where retrieved and checked-out files go; default C:\CVWORK
#pragma once

#include <optional>
#include <string>

namespace cvcmd {

inline constexpr std::size_t MaxLength = 255;
inline constexpr char DefaultStore[] = "C:\\CORVANE";
inline constexpr char DefaultWork[] = "C:\\CVWORK";

struct CommandText {
    std::string store = DefaultStore;
    std::string dataset;
    std::string work = DefaultWork;
    bool defaultStore = true;
};

// nullopt for text longer than MaxLength, an unknown name, a word without
// '=', an unclosed quote or an empty value. A null text is the default.
std::optional<CommandText> parse(const char* text);

// A DOS or host path as a host path; nullopt when it cannot be resolved.
std::optional<std::string> hostPath(const std::string& path);

}  // namespace cvcmd
