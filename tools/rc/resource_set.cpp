/*
 * Encodes compiled resources into one byte array: magic, version and entry count, then for each
 * entry its type, its name, the data length and the data. Faults are thrown as ScriptError with
 * the location of the resource concerned.
 */
#include "tools/rc/resource_set.h"

#include "platform/win/resource_format.h"

#include <limits>
#include <set>
#include <utility>

namespace pdrc {

void ByteWriter::Text(const std::string& s, const Location& where)
{
    if (s.find('\0') != std::string::npos)
        throw ScriptError(where, "text holds a zero byte");
    bytes.insert(bytes.end(), s.begin(), s.end());
    U8(0);
}

namespace {

// A tag byte tells the two forms apart. A number follows as 16 bits; a text follows as a 16-bit
// length and its characters, with no zero at the end.
void WriteId(ByteWriter& w, const ResourceId& id, const Location& where)
{
    if (id.isNumber) {
        w.U8(pdwin::kIdNumber);
        w.U16(id.number);
        return;
    }
    if (id.text.empty() || id.text.size() > 255)
        throw ScriptError(where, "resource name must be 1 to 255 characters");
    w.U8(pdwin::kIdText);
    w.U16(static_cast<std::uint16_t>(id.text.size()));
    w.bytes.insert(w.bytes.end(), id.text.begin(), id.text.end());
}

} // namespace

std::vector<std::uint8_t> EncodeResourceSet(const std::vector<Resource>& resources)
{
    ByteWriter w;
    for (char c : pdwin::kMagic)
        w.U8(static_cast<std::uint8_t>(c));
    w.U16(pdwin::kVersion);
    w.U32(static_cast<std::uint32_t>(resources.size()));
    std::set<std::pair<std::string, std::string>> seen;
    // The "#" keeps number 5, as "#5", apart from a resource whose text name is "5".
    auto key = [](const ResourceId& id) { return id.isNumber ? "#" + std::to_string(id.number) : id.text; };
    for (const Resource& r : resources) {
        if (!seen.insert({key(r.type), key(r.name)}).second)
            throw ScriptError(r.where, "resource " + key(r.name) + " defined twice");
        if (r.data.size() > std::numeric_limits<std::uint32_t>::max())
            throw ScriptError(r.where, "resource too large");
        WriteId(w, r.type, r.where);
        WriteId(w, r.name, r.where);
        w.U32(static_cast<std::uint32_t>(r.data.size()));
        w.Bytes(r.data);
    }
    return w.bytes;
}

} // namespace pdrc
