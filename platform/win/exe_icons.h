// The icon resources of Windows program files and libraries, in the
// portable (PE) and the 16-bit (NE) executable formats, read from bytes.
// Every offset, size, count and relative address is checked against the
// file; resource directories may nest at most three levels and each is read
// once, so hostile files end the walk instead of looping.
#pragma once

#include "platform/win/iconfile.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pdwin {

enum class ExeFormat { Pe, Ne };

// The icon groups (RT_GROUP_ICON, in resource-table order) and icon images
// (RT_ICON, by id) of a program file. The spans point into the file's bytes.
struct ExeIconResources {
    ExeFormat format = ExeFormat::Pe;
    std::vector<ByteSpan> groups;
    struct Icon {
        std::uint16_t id = 0;
        ByteSpan data;
    };
    std::vector<Icon> icons;
};

// Reads the icon resources of a PE or NE file. Nothing when the bytes are
// not such a file or its resource table is damaged; an empty result when it
// is one without icons.
std::optional<ExeIconResources> ReadExeIconResources(ByteSpan file);

// The best decodable image of icon group index for the wanted size.
std::optional<DecodedImage> DecodeExeIcon(const ExeIconResources& res, std::size_t index, int wantWidth,
                                          int wantHeight);

} // namespace pdwin
