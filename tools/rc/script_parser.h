// Turns the tokens of a resource script into compiled resources: DIALOG,
// MENU, ACCELERATORS, and ICON, CURSOR and BITMAP lines naming files.
#pragma once

#include "tools/rc/resource_set.h"
#include "tools/rc/script_lexer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pdrc {

// Reads the bytes of a file named in the script (an icon, cursor or bitmap);
// throws ScriptError when it cannot.
using FileLoader = std::function<std::vector<std::uint8_t>(const std::string& name, const Location& where)>;

std::vector<Resource> ParseScript(const std::vector<Token>& tokens, const FileLoader& loadFile);

} // namespace pdrc
