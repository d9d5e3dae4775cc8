/*
 * Writes 32-bit integers as text in radix 2 to 36 with lower case digits; the public functions
 * differ only in how they bring their value to a magnitude and a sign.
 */
#include "platform/win/dosruntime.h"

#include <cstdint>

namespace {

char* writeNumber(std::uint32_t magnitude, bool negative, char* buf, int radix)
{
    if (!buf)
        return buf;
    if (radix < 2 || radix > 36) {
        buf[0] = '\0';
        return buf;
    }
    // Radix 2 needs the most room, up to 32 digits.
    char digits[33];
    int n = 0;
    // Runs at least once, so 0 gives "0". Digits come out lowest first and are copied in reverse
    // below.
    do {
        const unsigned d = magnitude % static_cast<unsigned>(radix);
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude);
    char* out = buf;
    if (negative)
        *out++ = '-';
    while (n)
        *out++ = digits[--n];
    *out = '\0';
    return buf;
}

char* signedNumber(std::int32_t value, char* buf, int radix)
{
    // Only radix 10 shows a sign; elsewhere -1 appears as its bit pattern, "ffffffff" in radix 16.
    // Widening before the negation is needed because 2147483648 does not fit in 32 signed bits.
    if (radix == 10 && value < 0)
        return writeNumber(static_cast<std::uint32_t>(-static_cast<std::int64_t>(value)), true, buf, radix);
    return writeNumber(static_cast<std::uint32_t>(value), false, buf, radix);
}

} // namespace

char* _itoa(int value, char* buf, int radix)
{
    return signedNumber(static_cast<std::int32_t>(value), buf, radix);
}

char* _ltoa(long value, char* buf, int radix)
{
    // A host long may have 64 bits; only the low 32 count, the size of long on Windows.
    return signedNumber(static_cast<std::int32_t>(value), buf, radix);
}

char* _ultoa(unsigned long value, char* buf, int radix)
{
    return writeNumber(static_cast<std::uint32_t>(value), false, buf, radix);
}
