// Test support: Ogg pages written byte by byte with their checksum; no
// library needed, so on every system.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace oggvorbis::testing {

using Bytes = std::vector<uint8_t>;

// One page: its header flags, granule position and serial number, the
// lacing values and the content they lace.
Bytes PageBytes(uint8_t flags, int64_t granule, std::span<const uint8_t> lacing, std::span<const uint8_t> content,
                uint32_t serial = 0x1234);

// A page of whole packets, each laced to its end.
Bytes PacketsPage(uint8_t flags, int64_t granule, const std::vector<Bytes>& packets, uint32_t serial);

// The flag of a page that begins a logical stream.
inline constexpr uint8_t kFirstPage = 2;

// The pieces one after the other.
Bytes Joined(const std::vector<Bytes>& pieces);

}  // namespace oggvorbis::testing
