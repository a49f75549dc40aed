// Decoding PNG and JPEG files from memory into RGBA images.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "image/rgba.h"
#include "util/result.h"

namespace image {

// Decodes a PNG or JPEG file (told apart by their signatures), including
// JPEG's extended-sequential frame type. Any other format, a damaged or
// truncated file, or an image above 2^26 pixels is an error naming `name`;
// so is a lack of memory while decoding: "out of memory decoding <name>".
util::Result<RGBA> Decode(std::span<const uint8_t> bytes, std::string_view name);

}  // namespace image
