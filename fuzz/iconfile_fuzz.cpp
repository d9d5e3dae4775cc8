// The icon and cursor file reader and the icon image decoder.
#include "platform/win/iconfile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const pdwin::ByteSpan bytes(data, size);
    if (const auto dir = pdwin::ParseIconFile(bytes))
        for (std::size_t i = 0; i < dir->entries.size(); ++i)
            pdwin::DecodeIconFileEntry(bytes, *dir, i);
    pdwin::DecodeBestIconFileImage(bytes, 32, 32);
    pdwin::DecodeIconImage(bytes);
    pdwin::DecodeCursorResource(bytes);
    pdwin::ParseIconGroup(bytes);
    return 0;
}
