/*
 * Builds Ogg pages byte by byte for tests. PageBytes lays out the header, lacing table and
 * content, then stores a CRC taken over the whole page while its checksum field is still zero.
 * PacketsPage turns whole packets into lacing values for PageBytes, and Reflagged changes a page's
 * flags and recomputes its checksum. MakeHandmadeStream stacks two header pages and the audio
 * pages, with granules from FramesUpTo, and Joined concatenates pages into one file image.
 */
#include "audio/oggvorbis/testing/pages.h"

#include <algorithm>

#include "audio/oggvorbis/crc.h"
#include "audio/oggvorbis/ogg.h"
#include "audio/vorbis/testing/handmade.h"

namespace oggvorbis::testing {
namespace {

// Writes the low `width` bytes of v, least significant first; out must already hold at + width
// bytes.
void putLittleEndian(Bytes& out, size_t at, uint64_t v, int width) {
  for (int i = 0; i < width; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

Bytes PageBytes(uint8_t flags, int64_t granule, std::span<const uint8_t> lacing, std::span<const uint8_t> content,
                uint32_t serial) {
  // Zero-filled, so the version byte, the sequence number and the checksum field (bytes 22 to 25)
  // start at zero; the lacing count must fit one byte.
  Bytes out(kPageHeaderSize + lacing.size() + content.size(), 0);
  std::copy_n("OggS", 4, out.begin());
  out[5] = flags;
  putLittleEndian(out, 6, static_cast<uint64_t>(granule), 8);
  putLittleEndian(out, 14, serial, 4);
  out[26] = static_cast<uint8_t>(lacing.size());
  // The inner copy returns the end of the lacing table, so the content starts right after it.
  std::copy(content.begin(), content.end(), std::copy(lacing.begin(), lacing.end(), out.begin() + kPageHeaderSize));
  // The CRC covers every byte of the page, with the checksum field still zero at this point.
  putLittleEndian(out, 22, crcUpdate(0, out), 4);
  return out;
}

Bytes Reflagged(Bytes page, uint8_t flags) {
  page[5] = flags;
  // The old checksum is zeroed first because the CRC must be taken with that field cleared;
  // otherwise the old value would feed into the new one.
  putLittleEndian(page, 22, 0, 4);
  putLittleEndian(page, 22, crcUpdate(0, page), 4);
  return page;
}

Bytes PacketsPage(uint8_t flags, int64_t granule, const std::vector<Bytes>& packets, uint32_t serial) {
  Bytes lacing;
  Bytes content;
  for (const Bytes& p : packets) {
    // Each packet becomes size/255 values of 255 and then the remainder: 600 bytes gives 255, 255,
    // 90. A 510-byte packet gets 255, 255, 0, so a value below 255 always ends the packet.
    lacing.insert(lacing.end(), p.size() / 255, 255);
    lacing.push_back(static_cast<uint8_t>(p.size() % 255));
    content.insert(content.end(), p.begin(), p.end());
  }
  return PageBytes(flags, granule, lacing, content, serial);
}

int64_t HandmadeStream::FramesUpTo(size_t page) {
  if (page < 2) return 0;
  // Pages 0 and 1 hold headers, so page p has p - 1 audio pages at or before it. Page 2 gives 4
  // packets and (4-1)*128 = 384 frames; page 3 gives 8 packets and 896 frames.
  const auto packets = static_cast<int64_t>(page - 1) * kPacketsPerPage;
  return (packets - 1) * kFramesPerPacket;
}

HandmadeStream MakeHandmadeStream(uint32_t serial, int audioPages) {
  using namespace vorbis::testing;
  HandmadeStream s;
  s.pages.push_back(PacketsPage(kFirstPage, 0, {Identification(2, 0xB8)}, serial));
  const std::vector<MappingSpec> oneSubmap = {{{}, {{0, 0}}, {}}};
  s.pages.push_back(PacketsPage(0, 0, {Comments(), SetupHeader(oneSubmap, 1)}, serial));
  const std::vector<int> shortBlocks(HandmadeStream::kPacketsPerPage, 0);
  for (int i = 0; i < audioPages; ++i) {
    // The index is taken before the push, so it is this page's own index, and its granule counts
    // its own packets.
    const size_t page = s.pages.size();
    // Only the final audio page is flagged last; with audioPages 0, no page carries the flag.
    const uint8_t flags = i + 1 == audioPages ? pageHeader::kLast : 0;
    s.pages.push_back(PacketsPage(flags, HandmadeStream::FramesUpTo(page), AudioPackets(shortBlocks, 0, 1), serial));
  }
  return s;
}

Bytes Joined(const std::vector<Bytes>& pieces) {
  Bytes out;
  for (const Bytes& p : pieces) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace oggvorbis::testing
