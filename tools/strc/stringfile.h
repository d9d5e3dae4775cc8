// The string file: an index of 32-bit little-endian offsets for ids 0 to the
// highest id, then for each text a 16-bit little-endian length and its bytes,
// in id order. An id without a text has the index entry 0xFFFFFFFF, which lies
// beyond the end of any string file, so that its look-up gives no text.
#pragma once

#include <map>
#include <string>

namespace strc {

inline constexpr unsigned long noTextOffset = 0xFFFFFFFFUL;

// The bytes of the string file for the given texts (none: an empty file).
std::string BuildStringFile(const std::map<int, std::string>& texts);

} // namespace strc
