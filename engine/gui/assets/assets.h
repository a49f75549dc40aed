// The GUI's built-in files: four TrueType fonts and two cursor images, kept
// gzip-compressed in the executable and decompressed anew on every request.
//   "fonts/FreeMono.ttf", "fonts/FreeSans.ttf", "fonts/FreeSansBold.ttf",
//   "fonts/MaterialIcons-Regular.ttf", "cursors/diag1.png", "cursors/diag2.png"
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace assets {

// The decompressed contents of a built-in file, a fresh buffer per call.
// A backslash in `name` counts as "/"; nothing else is normalised.
util::Result<std::vector<uint8_t>> Asset(std::string_view name);

// Asset, ending the program with "asset: Asset(<name>): <error>" on failure.
std::vector<uint8_t> MustAsset(std::string_view name);

// Inflates one gzip payload (one or more members); `name` goes into the
// messages. Damaged or truncated input is an error, never partial bytes.
util::Result<std::vector<uint8_t>> bindataRead(std::span<const uint8_t> data, std::string_view name);

}  // namespace assets
