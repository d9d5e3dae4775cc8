// Windows BMP files: with or without the 14-byte file header, with a 40-byte
// info header or a 12-byte core header, 1, 4, 8 or 24 bits per pixel
// (16 and 32 uncompressed as well). Every size, count and offset is checked
// against the file; anything else yields no picture.
#pragma once

#include "platform/win/iconfile.h"

#include <optional>

// Decodes BMP file bytes into a picture without a mask.
std::optional<pdwin::DecodedImage> cvDecodeBmp(pdwin::ByteSpan file);
