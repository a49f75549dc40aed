// The identification and comment headers and the dispatch of header packets.
#include <cstring>
#include <limits>
#include <new>

#include "audio/vorbis/vorbis.h"

namespace vorbis {
namespace {

constexpr size_t kPrefix = 7;
constexpr size_t kIdentificationSize = 30;

util::Error decodingError() { return util::Error{"vorbis: decoding error"}; }

uint32_t le32(std::span<const uint8_t> bytes, size_t offset) {
  return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 | uint32_t{bytes[offset + 2]} << 16 |
         uint32_t{bytes[offset + 3]} << 24;
}

// Reads a 32-bit length and that many bytes at offset, advancing it.
bool readString(std::span<const uint8_t> packet, size_t& offset, std::string& text) {
  if (packet.size() - offset < 4) return false;
  const uint32_t length = le32(packet, offset);
  offset += 4;
  if (length > packet.size() - offset) return false;
  text.assign(reinterpret_cast<const char*>(packet.data() + offset), length);
  offset += length;
  return true;
}

}  // namespace

bool IsHeader(std::span<const uint8_t> packet) {
  return packet.size() >= kPrefix && (packet[0] & 1) != 0 && std::memcmp(packet.data() + 1, "vorbis", 6) == 0;
}

util::Status Decoder::ReadHeader(std::span<const uint8_t> packet) {
  if (!IsHeader(packet)) return util::Error{"vorbis: invalid header"};
  const auto body = packet.subspan(kPrefix);
  try {
    switch (packet[0]) {
      case 1:
        return readIdentificationHeader(body);
      case 3:
        return readCommentHeader(body);
      case 5:
        return readSetupHeader(body);
      default:
        return util::Error{"vorbis: unknown header type"};
    }
  } catch (const std::bad_alloc&) {
    // A header within the setup's budget can still ask for more than the machine has.
    return util::Error{"vorbis: out of memory"};
  }
}

// Offsets below count from the start of the packet; body starts at 7.
util::Status Decoder::readIdentificationHeader(std::span<const uint8_t> body) {
  if (body.size() + kPrefix < kIdentificationSize) return decodingError();
  const auto field = [&](size_t offset) { return le32(body, offset - kPrefix); };
  const uint32_t version = field(7);
  const uint8_t channelCount = body[11 - kPrefix];
  const uint32_t rate = field(12);
  const uint8_t sizes = body[28 - kPrefix];
  const int e0 = sizes & 0x0F, e1 = sizes >> 4;
  const bool framing = (body[29 - kPrefix] & 1) != 0;
  // Vorbis I allows block sizes 64 to 8192, the short one not above the long.
  // SampleRate gives an int: a rate beyond it would read as negative.
  const bool rateValid = rate != 0 && rate <= std::numeric_limits<int32_t>::max();
  if (version != 0 || channelCount == 0 || !rateValid || e0 < 6 || e1 > 13 || e0 > e1 || !framing) {
    return decodingError();
  }
  channels = channelCount;
  sampleRate = rate;
  Bitrate.Maximum = field(16);
  Bitrate.Nominal = field(20);
  Bitrate.Minimum = field(24);
  blocksize = {1 << e0, 1 << e1};
  headerRead = true;
  setupRead = false;  // a setup read before belongs to other stream parameters
  hasOverlap = false;
  return {};
}

util::Status Decoder::readCommentHeader(std::span<const uint8_t> body) {
  size_t offset = 0;
  if (!readString(body, offset, CommentHeader.Vendor)) return decodingError();
  if (body.size() - offset < 4) return decodingError();
  const uint32_t count = le32(body, offset);
  offset += 4;
  // Every entry needs at least its 4-byte length.
  if (count > (body.size() - offset) / 4) return decodingError();
  CommentHeader.Comments.assign(count, std::string());
  for (std::string& comment : CommentHeader.Comments) {
    if (!readString(body, offset, comment)) return decodingError();
  }
  return {};
}

}  // namespace vorbis
