// The BMP file reader.
#include "look/bmpfile.h"

#include <cstddef>
#include <cstdint>

// Hands the raw input to cvDecodeBmp and ignores what it returns.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    cvDecodeBmp(pdwin::ByteSpan(data, size));
    return 0;
}
