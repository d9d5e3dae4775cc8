// Little-endian reads from a byte span with the bounds checked: the readers
// of outside files (icons, bitmaps, program files) use nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace pdwin {

// True when [offset, offset + length) lies inside a span of size bytes,
// computed without overflow.
constexpr bool RangeFits(std::uint64_t size, std::uint64_t offset, std::uint64_t length)
{
    return offset <= size && length <= size - offset;
}

inline std::optional<std::uint8_t> ReadU8(std::span<const std::uint8_t> b, std::uint64_t at)
{
    if (!RangeFits(b.size(), at, 1))
        return std::nullopt;
    return b[at];
}

inline std::optional<std::uint16_t> ReadU16(std::span<const std::uint8_t> b, std::uint64_t at)
{
    if (!RangeFits(b.size(), at, 2))
        return std::nullopt;
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

inline std::optional<std::uint32_t> ReadU32(std::span<const std::uint8_t> b, std::uint64_t at)
{
    if (!RangeFits(b.size(), at, 4))
        return std::nullopt;
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The sub-span [offset, offset + length), or nothing when it does not fit.
inline std::optional<std::span<const std::uint8_t>> Slice(std::span<const std::uint8_t> b, std::uint64_t offset,
                                                          std::uint64_t length)
{
    if (!RangeFits(b.size(), offset, length))
        return std::nullopt;
    return b.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

// Writers for the records the programs save.
inline void PutU16(std::uint8_t* at, std::uint16_t v)
{
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void PutU32(std::uint8_t* at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint16_t GetU16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }

inline std::uint32_t GetU32(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

} // namespace pdwin
