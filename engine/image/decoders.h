// The format decoders behind Decode; internal to the module.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "image/rgba.h"
#include "util/result.h"

namespace image {

util::Result<RGBA> DecodePng(std::span<const uint8_t> bytes, std::string_view name);
util::Result<RGBA> DecodeJpeg(std::span<const uint8_t> bytes, std::string_view name);

// Refuses sizes that a damaged header could claim and no real image of this
// program has, before the pixels are allocated.
util::Status CheckImageSize(uint64_t width, uint64_t height, std::string_view format, std::string_view name);

util::Error DecodeError(std::string_view format, std::string_view name, std::string_view message);
util::Error OutOfMemory(std::string_view name);

}  // namespace image
