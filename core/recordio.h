// Field-by-field reading and writing of the desktop's little-endian records
// with the Windows file functions. Every call checks the whole byte count:
// false means a short read or write, and the record ends there.
#pragma once

#include "platform/win/windef.h"

#include <cstdint>

bool cvReadInt16(HFILE file, std::int16_t& value);
bool cvReadUInt16(HFILE file, std::uint16_t& value);
bool cvReadInt32(HFILE file, std::int32_t& value);
bool cvReadUInt32(HFILE file, std::uint32_t& value);

bool cvWriteInt16(HFILE file, int value);
bool cvWriteInt32(HFILE file, std::int32_t value);
bool cvWriteUInt32(HFILE file, std::uint32_t value);
