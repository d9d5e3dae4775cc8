// Texts at the interface library's boundary: the desktop shows names in
// fixed ANSI fields (code page 1252), the store keeps them as UTF-8. Lengths
// of names are counted as the desktop will see them: one byte a character.
#pragma once

#include <string>
#include <string_view>

namespace cvansi {

// The text in code page 1252; what 1252 lacks becomes '?'.
std::string toAnsi(std::string_view utf8);
// Its length in code page 1252.
std::size_t ansiLength(std::string_view utf8);
// The text cut to at most n characters of code page 1252 (never inside a
// character), still UTF-8.
std::string cutToAnsi(std::string_view utf8, std::size_t n);

}  // namespace cvansi
