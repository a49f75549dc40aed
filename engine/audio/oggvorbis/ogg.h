// Ogg bitstream reading (RFC 3533): pages with their checksum tested, and the
// packets they carry, joined across pages. Pages of all logical streams are
// taken in file order; serial and sequence numbers are not compared.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "util/result.h"
#include "util/stream.h"

namespace oggvorbis {

// The two end-of-stream errors: the stream ended where a page could begin,
// or it ended inside a page.
inline constexpr char kEOF[] = "EOF";
inline constexpr char kUnexpectedEOF[] = "unexpected EOF";
bool IsEOF(const util::Error& error);

inline constexpr int kPageHeaderSize = 27;
// Header, 255 lacing values of 255 bytes each.
inline constexpr int kMaxPageSize = kPageHeaderSize + 255 + 255 * 255;
// The longest packet taken. Far above any real one (a comment header with
// embedded pictures is a few MiB), so that a packet that never ends cannot
// take all memory.
inline constexpr size_t kMaxPacketSize = size_t{64} << 20;

// The 27 header bytes of a page, in file order.
struct pageHeader {
  static constexpr uint8_t kContinued = 1;
  static constexpr uint8_t kLast = 4;
  // The granule position of a page that records none.
  static constexpr int64_t kNoPosition = -1;

  std::array<uint8_t, 4> CapturePattern{};
  uint8_t StreamStructureVersion = 0;
  uint8_t HeaderTypeFlag = 0;
  // Position at the end of the last packet ending on this page; -1 when none does.
  int64_t AbsoluteGranulePosition = 0;
  uint32_t StreamSerialNumber = 0;
  uint32_t PageSequenceNumber = 0;
  uint32_t PageChecksum = 0;
  uint8_t PageSegments = 0;

  bool isContinued() const { return (HeaderTypeFlag & kContinued) != 0; }
  bool isLast() const { return (HeaderTypeFlag & kLast) != 0; }
};

class oggReader;

// One page as read. `packets` views bytes the page owns (or the reader's
// joined packet), so a page is moved, never copied.
struct page : pageHeader {
  page() = default;
  page(page&&) = default;
  page& operator=(page&&) = default;
  page(const page&) = delete;
  page& operator=(const page&) = delete;

  // CRC of the header (checksum field as 0) and the segment table.
  uint32_t headerChecksum = 0;
  // Packets that end on this page and their lengths.
  int packetCount = 0;
  std::vector<int> packetSizes;
  int totalSize = 0;
  // packetCount complete packets, then the bytes after the last of them.
  std::vector<std::span<const uint8_t>> packets;

  util::Status read(oggReader& r);
  util::Status readHeader(oggReader& r);
  util::Status readContent(oggReader& r);

 private:
  std::vector<uint8_t> content_;
};

// Packets of an Ogg byte stream, page by page. Used by one thread at a time.
class oggReader {
 public:
  // `source` must outlive the reader; LastPosition and SeekPageBefore need
  // `canSeek`. Packets longer than `maxPacketSize` are refused.
  explicit oggReader(util::ReadSeeker& source, bool canSeek = true, size_t maxPacketSize = kMaxPacketSize);
  oggReader(const oggReader&) = delete;
  oggReader& operator=(const oggReader&) = delete;

  // Read-ahead bytes first, then the source; 0 at the end of the stream.
  util::Result<size_t> Read(std::span<uint8_t> out);

  // The next complete packet. Its bytes stay valid until the next call.
  // After an error the reader goes on with the page after the bad one,
  // skipping the rest of a packet whose start it lost. A packet longer than
  // the reader's limit is "ogg: packet too large". An empty page flagged
  // last-of-stream ends the stream being read: "EOF", with LastPacket set.
  util::Result<std::span<const uint8_t>> NextPacket();

  // Moves the read position to the next capture pattern.
  util::Status Restore();

  // The granule position of the stream's last page: its length in frames.
  util::Result<int64_t> LastPosition();

  // Positions the reader so that the packets it hands out next begin at or
  // before `granule`; returns the position of the first sample they produce.
  util::Result<int64_t> SeekPageBefore(int64_t granule);

  // The packet last handed out is the last complete one of a page flagged
  // last-of-stream, or an empty page so flagged followed it. Set by
  // NextPacket, cleared by SeekPageBefore.
  bool LastPacket() const { return lastPacket_; }
  void SetLastPacket() { lastPacket_ = true; }

  // Whether a whole page follows in the bytes, read past the current page,
  // which stays current. After the page that ends a stream, another page
  // means another stream follows, as in a file of chained streams.
  bool PageFollows();

  // Whether pages of several logical streams are interleaved, as in a file
  // of sound and video: one stream's page before another's last. Seen on
  // the pages read so far or on the whole page after the current one, which
  // it reads past as PageFollows does.
  bool Multiplexed();

  const page& CurrentPage() const { return currentPage_; }
  // Index in CurrentPage().packets of the next packet to hand out.
  int PacketIndex() const { return packetIndex_; }

  // Drops the read-ahead, for a caller that seeks the source itself.
  void ClearBuffer() { buffer_.clear(); }

 private:
  util::Status readPage();
  bool ofAnotherStream(const page& next) const;
  util::Status nextPage();
  void skipLostHead();
  util::Status needSeek() const;
  util::Status skipContent(const page& header);

  util::ReadSeeker& source_;
  bool canSeek_;
  size_t maxPacketSize_;
  std::vector<uint8_t> buffer_;
  page currentPage_;
  page scratch_;  // pages are read here and become current only when whole
  int packetIndex_ = 0;
  bool ready_ = false;
  bool lastPacket_ = false;
  // The serial number of the logical stream whose pages are being read;
  // none before the first page and after a page that ends a stream.
  std::optional<uint32_t> openStream_;
  // The current page is an empty one that ends the open stream, which
  // NextPacket has yet to report.
  bool emptyLastPage_ = false;
  bool multiplexed_ = false;
  // A packet begun on earlier pages, joined piece by piece.
  std::vector<uint8_t> joined_;
  // currentPage_'s remainder is joined_ itself, not a view of its content.
  bool remainderJoined_ = false;
  // The current packet's start was never read, so its pieces are dropped.
  bool skippingLost_ = false;
};

}  // namespace oggvorbis
