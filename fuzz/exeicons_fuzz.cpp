// The icon resources of PE and NE program files.
#include "platform/win/exe_icons.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto res = pdwin::ReadExeIconResources(pdwin::ByteSpan(data, size));
    if (res)
        for (std::size_t i = 0; i < res->groups.size(); ++i)
            pdwin::DecodeExeIcon(*res, i, 32, 32);
    return 0;
}
