#include "audio/oggvorbis/reader.h"

#include <algorithm>
#include <limits>

namespace oggvorbis {
namespace {

int64_t saturate(__int128 v) {
  return static_cast<int64_t>(
      std::clamp<__int128>(v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()));
}

// Granule positions come from the file, so arithmetic on them must not
// overflow whatever they hold.
int64_t floatsBetween(int64_t fromFrame, int64_t toFrame, int channels) {
  return saturate((static_cast<__int128>(toFrame) - fromFrame) * channels);
}

int64_t addFrames(int64_t position, size_t frames) { return saturate(static_cast<__int128>(position) + frames); }

void clampSamples(std::span<float> samples) {
  for (float& v : samples) {
    if (v > 1.0f) {
      v = 1.0f;
    } else if (v < -1.0f) {
      v = -1.0f;
    }
  }
}

}  // namespace

Reader::Reader(util::ReadSeeker& stream, bool canSeek) : stream_(stream), canSeek_(canSeek), r_(stream, canSeek) {}

util::Result<std::unique_ptr<Reader>> Reader::NewReader(util::ReadSeeker& stream, bool canSeek) {
  std::unique_ptr<Reader> reader(new Reader(stream, canSeek));
  if (auto s = reader->init(); !s.ok()) {
    // Another stream's packets among the headers cause whichever error came
    // first; the interleaving is what is wrong.
    if (reader->r_.Multiplexed()) return util::Error{kMultiplexed};
    return s.error();
  }
  return reader;
}

util::Status Reader::init() {
  if (canSeek_) {
    auto last = r_.LastPosition();
    length_ = last.ok() ? *last : 0;
    r_.ClearBuffer();
    static_cast<void>(stream_.Seek(0, util::Whence::Start));
  }
  if (auto s = readHeaders(); !s.ok()) return s;
  // The headers may leave the channel count unset, and every position
  // divides by it.
  if (Channels() < 1) return util::Error{"oggvorbis: invalid channel count"};
  originalBuffer_.resize(dec_.BufferSize());
  if (auto s = startStream(); !s.ok()) return s;
  skipTo(0);
  return toSkip_ > 0 ? skip() : fillBuffer();
}

util::Status Reader::readHeaders() {
  for (int i = 0; i < 3; ++i) {
    auto packet = r_.NextPacket();
    if (!packet.ok()) return IsEOF(packet.error()) ? util::Error{kUnexpectedEOF} : packet.error();
    if (auto s = dec_.ReadHeader(*packet); !s.ok()) return s;
  }
  return {};
}

// Sets position_ to the frame of the first sample decoded from here. The
// granule position of the first page on which audio packets end is the frame
// after their output, so it tells where the stream starts; a page that also
// ends the stream gives its end instead. The page's packets are decoded once
// to count their frames, then handed out again from a cleared decoder.
util::Status Reader::startStream() {
  pending_.clear();
  dec_.Clear();
  int64_t frames = 0;
  do {
    auto packet = r_.NextPacket();
    if (!packet.ok()) return packet.error();
    pending_.emplace_back(packet->begin(), packet->end());
    auto decoded = dec_.DecodeInto(*packet, originalBuffer_);
    if (!decoded.ok()) return decoded.error();
    frames = addFrames(frames, decoded->size() / static_cast<size_t>(Channels()));
  } while (r_.PacketIndex() < r_.CurrentPage().packetCount);
  dec_.Clear();
  const page& first = r_.CurrentPage();
  const bool marksStart = !first.isLast() && first.AbsoluteGranulePosition >= 0;
  // Below 0 when the page drops leading samples.
  position_ = marksStart ? saturate(static_cast<__int128>(first.AbsoluteGranulePosition) - frames) : 0;
  return {};
}

util::Status Reader::fillBuffer() {
  for (;;) {
    const ReadCount c = read(originalBuffer_);
    buffer_ = std::span(originalBuffer_).first(c.n);
    if (!c.err.ok()) return c.err;
    if (c.n > 0) return {};
  }
}

ReadCount Reader::read(std::span<float> out) {
  // Another stream or anything else may follow the last page.
  if (atEnd()) return {0, util::Error{kEOF}};
  std::vector<uint8_t> replayed;
  std::span<const uint8_t> packet;
  if (!pending_.empty()) {
    replayed = std::move(pending_.front());
    pending_.pop_front();
    packet = replayed;
  } else {
    auto next = r_.NextPacket();
    if (!next.ok()) return {0, next.error()};
    packet = *next;
  }
  auto decoded = dec_.DecodeInto(packet, out);
  if (!decoded.ok()) return {0, decoded.error()};
  size_t count = decoded->size();
  position_ = addFrames(position_, count / static_cast<size_t>(Channels()));
  if (atEnd()) count = endStream(count);
  return {count, {}};
}

// The last page's granule position is where the stream ends: of the last
// packet's `count` floats, those past it are cut. A last page that records
// no position leaves the stream ending with its packets' output.
size_t Reader::endStream(size_t count) {
  const int64_t granule = r_.CurrentPage().AbsoluteGranulePosition;
  if (granule == pageHeader::kNoPosition) {
    length_ = position_;
    return count;
  }
  const int64_t excess = floatsBetween(granule, position_, Channels());
  position_ = length_ = granule;
  if (excess <= 0) return count;
  return static_cast<size_t>(std::max<int64_t>(static_cast<int64_t>(count) - excess, 0));
}

bool Reader::StreamsFollow() { return atEnd() && r_.PageFollows(); }

void Reader::skipTo(int64_t frame) { toSkip_ = std::max<int64_t>(floatsBetween(position_, frame, Channels()), 0); }

util::Status Reader::skip() {
  for (;;) {
    util::Status s = fillBuffer();
    const int64_t held = static_cast<int64_t>(buffer_.size());
    if (toSkip_ < held) {
      buffer_ = buffer_.subspan(static_cast<size_t>(toSkip_));
      toSkip_ = 0;
      return s;
    }
    toSkip_ -= held;
    if (!s.ok()) return s;
  }
}

size_t Reader::takeBuffered(std::span<float> out) {
  const size_t n = std::min(out.size(), buffer_.size());
  std::copy_n(buffer_.begin(), n, out.begin());
  buffer_ = buffer_.subspan(n);
  return n;
}

ReadCount Reader::Read(std::span<float> out) {
  if (atEnd() && buffer_.empty()) return {0, util::Error{kEOF}};
  const auto channels = static_cast<size_t>(Channels());
  out = out.first(out.size() - out.size() % channels);
  if (out.empty()) return {0, {}};
  if (toSkip_ > 0) {
    if (auto s = skip(); !s.ok()) return {0, s};
  }
  size_t k = takeBuffered(out);
  util::Status err;
  // Whole packets are decoded straight into the destination while they fit.
  while (out.size() - k >= originalBuffer_.size()) {
    const ReadCount c = read(out.subspan(k));
    k += c.n;
    if (!c.err.ok()) {
      err = c.err;
      break;
    }
  }
  if (err.ok() && k == 0) {
    err = fillBuffer();
    if (err.ok()) k = takeBuffered(out);
  }
  clampSamples(out.first(k));
  return {k, err};
}

util::Status Reader::SetPosition(int64_t position) {
  if (!canSeek_) return util::Error{"oggvorbis: reader is not seekable"};
  buffer_ = {};
  pending_.clear();
  if (position >= length_) {
    r_.SetLastPacket();
    position_ = length_;
    return {};
  }
  auto granule = r_.SeekPageBefore(position);
  if (!granule.ok()) return granule.error();
  if (*granule == 0) {
    // Before the first audio page: the stream starts as when it was opened.
    if (auto s = startStream(); !s.ok()) return s;
  } else {
    // The packet before the wanted one only primes the decoder's overlap.
    auto primer = r_.NextPacket();
    dec_.Clear();
    static_cast<void>(dec_.DecodeInto(primer.ok() ? *primer : std::span<const uint8_t>(), originalBuffer_));
    position_ = *granule;
  }
  skipTo(position);
  return {};
}

}  // namespace oggvorbis
