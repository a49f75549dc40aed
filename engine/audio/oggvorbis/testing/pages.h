// Test support: Ogg pages written byte by byte with their checksum, and a
// hand-made Vorbis stream laid on them; no library needed, so on every
// system.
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

// A stereo 44.1 kHz Vorbis stream of silence, page by page: the
// identification header (flagged first-of-stream), the other two headers,
// then `audioPages` pages of kPacketsPerPage short blocks, the last flagged
// last-of-stream.
struct HandmadeStream {
  static constexpr int kPacketsPerPage = 4;
  static constexpr int kFramesPerPacket = 128;  // the first packet's none
  std::vector<Bytes> pages;
  // Frames the pages up to and including `page` decode to.
  static int64_t FramesUpTo(size_t page);
};
HandmadeStream MakeHandmadeStream(uint32_t serial, int audioPages);

// The page with other header flags, its checksum made anew.
Bytes Reflagged(Bytes page, uint8_t flags);

// The pieces one after the other.
Bytes Joined(const std::vector<Bytes>& pieces);

}  // namespace oggvorbis::testing
