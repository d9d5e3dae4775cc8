// The resources of a script as compiled entries, and their encoding into the
// resource set that the program registers.
#pragma once

#include "tools/rc/script_lexer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pdrc {

struct ResourceId {
    bool isNumber = true;
    std::uint16_t number = 0;
    std::string text;  // upper-cased
};

struct Resource {
    ResourceId type;
    ResourceId name;
    std::vector<std::uint8_t> data;
    Location where;
};

// Little-endian byte writer for resource data.
class ByteWriter {
public:
    void U8(std::uint8_t v) { bytes.push_back(v); }
    void U16(std::uint16_t v) { U8(static_cast<std::uint8_t>(v)); U8(static_cast<std::uint8_t>(v >> 8)); }
    void U32(std::uint32_t v) { U16(static_cast<std::uint16_t>(v)); U16(static_cast<std::uint16_t>(v >> 16)); }
    // A zero-ended text; a zero inside it would cut it, so it is refused.
    void Text(const std::string& s, const Location& where);
    void Bytes(const std::vector<std::uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    std::vector<std::uint8_t> bytes;
};

// The whole set: header, then each entry. Two entries with the same type and
// name are an error, reported at the second.
std::vector<std::uint8_t> EncodeResourceSet(const std::vector<Resource>& resources);

} // namespace pdrc
