// Starting an application record's command line with document files: the
// line is split into a program and its fixed arguments (blanks separate,
// double quotes group), the files follow as separate arguments. No shell is
// involved, so no file name can change what runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cvlaunch {

// nullopt for an empty line or an unclosed quote.
std::optional<std::vector<std::string>> splitCommand(const std::string& line);

// Starts the program detached in workDir; false when it cannot start.
bool start(const std::string& commandLine, const std::vector<std::string>& files, const std::string& workDir);

// The first of the programs found on PATH, else the first one.
std::string firstInstalled(const std::vector<std::string>& programs);

}  // namespace cvlaunch
