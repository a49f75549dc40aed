// Test support: a Vorbis packet as the tests hand it to a decoder.
#pragma once

#include <cstdint>
#include <vector>

namespace vorbis::testing {

using Packet = std::vector<uint8_t>;

}  // namespace vorbis::testing
