/*
 * Moves 16-bit and 32-bit integers between an open file and memory through small byte buffers, so
 * the file's byte order does not depend on the processor. The signed functions share the unsigned
 * byte patterns and only cast. A failed read leaves the caller's value untouched, but the file
 * position may have moved, so the record cannot simply be retried.
 */
#include "core/recordio.h"

#include "platform/win/files.h"
#include "platform/win/le_bytes.h"

namespace {

bool ReadExactly(HFILE file, std::uint8_t* bytes, UINT count)
{
    // An error returns HFILE_ERROR, which as a UINT never equals the small counts used here, so
    // one comparison covers errors and short reads.
    return _lread(file, bytes, count) == count;
}

bool WriteExactly(HFILE file, const std::uint8_t* bytes, UINT count)
{
    return _lwrite(file, bytes, count) == count;
}

} // namespace

bool cvReadUInt16(HFILE file, std::uint16_t& value)
{
    std::uint8_t bytes[2];
    if (!ReadExactly(file, bytes, 2))
        return false;
    value = pdwin::GetU16(bytes);
    return true;
}

bool cvReadInt16(HFILE file, std::int16_t& value)
{
    std::uint16_t raw;
    if (!cvReadUInt16(file, raw))
        return false;
    // The cast keeps the bits: 0xFFFF becomes -1.
    value = static_cast<std::int16_t>(raw);
    return true;
}

bool cvReadUInt32(HFILE file, std::uint32_t& value)
{
    std::uint8_t bytes[4];
    if (!ReadExactly(file, bytes, 4))
        return false;
    value = pdwin::GetU32(bytes);
    return true;
}

bool cvReadInt32(HFILE file, std::int32_t& value)
{
    std::uint32_t raw;
    if (!cvReadUInt32(file, raw))
        return false;
    value = static_cast<std::int32_t>(raw);
    return true;
}

bool cvWriteInt16(HFILE file, int value)
{
    std::uint8_t bytes[2];
    // Only the low 16 bits are kept: -1 is stored as 0xFFFF, and 70000 would be stored as 4464.
    pdwin::PutU16(bytes, static_cast<std::uint16_t>(value));
    return WriteExactly(file, bytes, 2);
}

bool cvWriteUInt32(HFILE file, std::uint32_t value)
{
    std::uint8_t bytes[4];
    pdwin::PutU32(bytes, value);
    return WriteExactly(file, bytes, 4);
}

bool cvWriteInt32(HFILE file, std::int32_t value) { return cvWriteUInt32(file, static_cast<std::uint32_t>(value)); }
