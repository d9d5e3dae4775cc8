// The icon and cursor file reader and the icon image decoder.
#include "platform/win/iconfile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const pd::ByteSpan bytes(data, size);
    if (const auto dir = pd::ParseIconFile(bytes))
        for (std::size_t i = 0; i < dir->entries.size(); ++i)
            pd::DecodeIconFileEntry(bytes, *dir, i);
    pd::DecodeBestIconFileImage(bytes, 32, 32);
    pd::DecodeIconImage(bytes);
    pd::DecodeCursorResource(bytes);
    pd::ParseIconGroup(bytes);
    return 0;
}
