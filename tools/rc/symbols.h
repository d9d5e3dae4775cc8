// The names a resource script may use without defining them: window, dialog
// and control styles, virtual keys and standard ids, with the platform's values.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace pdrc {

std::map<std::string, std::int64_t> BuiltinSymbols();

} // namespace pdrc
