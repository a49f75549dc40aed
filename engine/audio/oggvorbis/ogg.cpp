#include "audio/oggvorbis/ogg.h"

#include <algorithm>
#include <cstring>

#include "audio/oggvorbis/crc.h"

namespace oggvorbis {
namespace {

// Fuzzing builds take any checksum, so that mutated pages reach the packet logic.
#ifdef ORVALIS_FUZZ_NO_CRC
constexpr bool kCheckCrc = false;
#else
constexpr bool kCheckCrc = true;
#endif

constexpr std::array<uint8_t, 4> kCapturePattern = {'O', 'g', 'g', 'S'};
constexpr size_t kChecksumOffset = 22;
constexpr size_t kRestoreArea = 1024;

// Reads until `min` bytes are in `out`: "EOF" when the stream ends before the
// first, "unexpected EOF" when it ends after some.
util::Result<size_t> readAtLeast(oggReader& r, std::span<uint8_t> out, size_t min) {
  size_t got = 0;
  while (got < min) {
    auto n = r.Read(out.subspan(got));
    if (!n.ok()) return n.error();
    if (*n == 0) return util::Error{got == 0 ? kEOF : kUnexpectedEOF};
    got += *n;
  }
  return got;
}

util::Status readFull(oggReader& r, std::span<uint8_t> out) {
  auto n = readAtLeast(r, out, out.size());
  if (!n.ok()) return n.error();
  return {};
}

// Inside a page the stream may not end.
util::Status noEOF(util::Status s) {
  if (!s.ok() && IsEOF(s.error())) return util::Error{kUnexpectedEOF};
  return s;
}

template <typename T>
T littleEndian(const uint8_t* p) {
  std::make_unsigned_t<T> v = 0;
  for (size_t i = sizeof(T); i-- > 0;) v = (v << 8) | p[i];
  return static_cast<T>(v);
}

}  // namespace

bool IsEOF(const util::Error& error) { return error.message == kEOF; }

util::Status page::read(oggReader& r) {
  if (auto s = readHeader(r); !s.ok()) return s;
  return readContent(r);
}

util::Status page::readHeader(oggReader& r) {
  std::array<uint8_t, kPageHeaderSize> h;
  if (auto s = readFull(r, h); !s.ok()) return s;
  std::copy_n(h.begin(), 4, CapturePattern.begin());
  StreamStructureVersion = h[4];
  HeaderTypeFlag = h[5];
  AbsoluteGranulePosition = littleEndian<int64_t>(&h[6]);
  StreamSerialNumber = littleEndian<uint32_t>(&h[14]);
  PageSequenceNumber = littleEndian<uint32_t>(&h[18]);
  PageChecksum = littleEndian<uint32_t>(&h[kChecksumOffset]);
  PageSegments = h[26];
  if (CapturePattern != kCapturePattern) return util::Error{"ogg: missing capture pattern"};
  if (StreamStructureVersion != 0) return util::Error{"ogg: unsupported version"};

  std::array<uint8_t, 255> lacing;
  const std::span<uint8_t> segments(lacing.data(), PageSegments);
  if (auto s = noEOF(readFull(r, segments)); !s.ok()) return s;

  std::fill_n(&h[kChecksumOffset], 4, 0);
  headerChecksum = crcUpdate(crcUpdate(0, h), segments);

  totalSize = 0;
  packetCount = 0;
  packetSizes.clear();
  int running = 0;
  for (uint8_t value : segments) {
    totalSize += value;
    running += value;
    if (value < 255) {
      ++packetCount;
      packetSizes.push_back(running);
      running = 0;
    }
  }
  return {};
}

util::Status page::readContent(oggReader& r) {
  content_.resize(static_cast<size_t>(totalSize));
  if (auto s = noEOF(readFull(r, content_)); !s.ok()) return s;
  if (kCheckCrc && crcUpdate(headerChecksum, content_) != PageChecksum) {
    return util::Error{"ogg: wrong checksum"};
  }
  packets.clear();
  const std::span<const uint8_t> content(content_);
  size_t offset = 0;
  for (int size : packetSizes) {
    packets.push_back(content.subspan(offset, static_cast<size_t>(size)));
    offset += static_cast<size_t>(size);
  }
  packets.push_back(content.subspan(offset));
  return {};
}

oggReader::oggReader(util::ReadSeeker& source, bool canSeek, size_t maxPacketSize)
    : source_(source), canSeek_(canSeek), maxPacketSize_(maxPacketSize) {}

util::Result<size_t> oggReader::Read(std::span<uint8_t> out) {
  if (buffer_.empty()) return source_.Read(out);
  const size_t n = std::min(out.size(), buffer_.size());
  std::copy_n(buffer_.begin(), n, out.begin());
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(n));
  return n;
}

util::Status oggReader::readPage() {
  if (auto s = scratch_.read(*this); !s.ok()) return s;
  multiplexed_ = multiplexed_ || ofAnotherStream(scratch_);
  // A page without segments may be there only to end the stream.
  emptyLastPage_ = scratch_.isLast() && scratch_.PageSegments == 0 && openStream_ == scratch_.StreamSerialNumber;
  openStream_ = scratch_.isLast() ? std::nullopt : std::optional(scratch_.StreamSerialNumber);
  std::swap(currentPage_, scratch_);
  return {};
}

bool oggReader::ofAnotherStream(const page& next) const {
  return openStream_.has_value() && next.StreamSerialNumber != *openStream_;
}

// The current page's first entry is the tail of a packet whose start was not
// read: skip it. A page ending no packet is all tail, and so may the next be.
void oggReader::skipLostHead() {
  packetIndex_ = 0;
  if (!skippingLost_ || currentPage_.packetCount == 0) return;
  packetIndex_ = 1;
  skippingLost_ = false;
}

util::Result<std::span<const uint8_t>> oggReader::NextPacket() {
  if (!ready_) {
    if (auto s = readPage(); !s.ok()) return s.error();
    joined_.clear();
    remainderJoined_ = false;
    skippingLost_ = currentPage_.isContinued();
    skipLostHead();
    ready_ = true;
  }
  while (packetIndex_ >= currentPage_.packetCount) {
    if (emptyLastPage_) {
      // Said once; a further call reads on, as after any last page.
      emptyLastPage_ = false;
      lastPacket_ = true;
      return util::Error{kEOF};
    }
    if (auto s = nextPage(); !s.ok()) return s.error();
  }
  const auto packet = currentPage_.packets[static_cast<size_t>(packetIndex_++)];
  if (packetIndex_ == currentPage_.packetCount && currentPage_.isLast()) lastPacket_ = true;
  return packet;
}

// Every complete packet of the current page is out: keep its remainder and
// read the next page, whose first entry the remainder begins.
util::Status oggReader::nextPage() {
  if (skippingLost_) {
    joined_.clear();
  } else if (!remainderJoined_) {
    const auto remainder = currentPage_.packets.back();
    joined_.assign(remainder.begin(), remainder.end());
  }
  remainderJoined_ = false;
  if (auto s = readPage(); !s.ok()) {
    // The remainder cannot be finished; the next call starts afresh.
    ready_ = false;
    return s;
  }
  skipLostHead();
  if (joined_.empty()) return {};
  auto& first = currentPage_.packets.front();
  if (joined_.size() + first.size() > maxPacketSize_) {
    ready_ = false;
    return util::Error{"ogg: packet too large"};
  }
  joined_.insert(joined_.end(), first.begin(), first.end());
  first = joined_;
  remainderJoined_ = currentPage_.packetCount == 0;
  return {};
}

bool oggReader::PageFollows() { return scratch_.read(*this).ok(); }

bool oggReader::Multiplexed() { return multiplexed_ || (openStream_ && PageFollows() && ofAnotherStream(scratch_)); }

util::Status oggReader::Restore() {
  std::array<uint8_t, kRestoreArea> area;
  for (;;) {
    auto n = readAtLeast(*this, area, kCapturePattern.size());
    if (!n.ok()) return n.error();
    const auto read = std::span(area).first(*n);
    const auto found = std::search(read.begin(), read.end(), kCapturePattern.begin(), kCapturePattern.end());
    if (found != read.end()) {
      buffer_.assign(found, read.end());
      ready_ = false;
      return {};
    }
    // A pattern split between two reads is still found.
    buffer_.assign(read.end() - (kCapturePattern.size() - 1), read.end());
  }
}

util::Status oggReader::needSeek() const {
  if (!canSeek_) return util::Error{"ogg: stream cannot seek"};
  return {};
}

// Seeks to right after the content of the page whose header was just read.
util::Status oggReader::skipContent(const page& header) {
  const int64_t ahead = header.totalSize - static_cast<int64_t>(buffer_.size());
  buffer_.clear();
  if (auto s = source_.Seek(ahead, util::Whence::Current); !s.ok()) return s.error();
  return {};
}

util::Result<int64_t> oggReader::LastPosition() {
  if (auto s = needSeek(); !s.ok()) return s.error();
  if (!source_.Seek(-kMaxPageSize, util::Whence::End).ok()) {
    if (auto s = source_.Seek(0, util::Whence::Start); !s.ok()) return s.error();
  }
  buffer_.clear();
  if (auto s = Restore(); !s.ok()) return s.error();
  int64_t position = 0;
  for (;;) {
    if (auto s = scratch_.readHeader(*this); !s.ok()) {
      if (IsEOF(s.error())) return position;
      return s.error();
    }
    // A negative position marks a page on which no packet ends.
    if (scratch_.AbsoluteGranulePosition >= 0) position = scratch_.AbsoluteGranulePosition;
    if (scratch_.isLast()) return position;
    if (auto s = skipContent(scratch_); !s.ok()) return s.error();
  }
}

util::Result<int64_t> oggReader::SeekPageBefore(int64_t granule) {
  if (auto s = needSeek(); !s.ok()) return s.error();
  if (auto s = source_.Seek(0, util::Whence::Start); !s.ok()) return s.error();
  buffer_.clear();
  lastPacket_ = false;
  ready_ = false;
  int64_t candidateOffset = 0;
  int64_t candidateGranule = 0;
  for (;;) {
    auto offset = source_.Seek(0, util::Whence::Current);
    if (!offset.ok()) return offset.error();
    if (auto s = scratch_.readHeader(*this); !s.ok()) return s.error();
    if (granule < scratch_.AbsoluteGranulePosition) break;
    if (scratch_.isLast()) return util::Error{kUnexpectedEOF};
    if (auto s = skipContent(scratch_); !s.ok()) return s.error();
    // The page must end a packet that it holds whole, which then primes the
    // decoder; a packet's tail alone would not.
    const bool endsWholePacket = scratch_.packetCount > 1 || (scratch_.packetCount == 1 && !scratch_.isContinued());
    if (endsWholePacket && scratch_.AbsoluteGranulePosition >= 0) {
      candidateOffset = *offset;
      candidateGranule = scratch_.AbsoluteGranulePosition;
    }
  }
  if (auto s = source_.Seek(candidateOffset, util::Whence::Start); !s.ok()) return s.error();
  buffer_.clear();
  if (auto s = readPage(); !s.ok()) return s.error();
  if (candidateGranule > 0 && currentPage_.packetCount > 0) {
    // The page's last complete packet comes next and primes the decoder.
    joined_.clear();
    remainderJoined_ = false;
    skippingLost_ = false;
    packetIndex_ = currentPage_.packetCount - 1;
    ready_ = true;
  }
  return candidateGranule;
}

}  // namespace oggvorbis
