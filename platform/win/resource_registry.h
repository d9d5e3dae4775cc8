// The registered resources as the loaders see them (platform-internal).
#pragma once

#include "platform/win/resources.h"

#include <cstdint>
#include <span>

namespace pdwin {

// The data of a resource of the given type and name (strings or
// MAKEINTRESOURCE numbers), or an empty span when there is none.
std::span<const std::uint8_t> FindResourceData(LPCSTR name, LPCSTR type);

} // namespace pdwin
