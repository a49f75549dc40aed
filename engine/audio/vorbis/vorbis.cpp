/*
 * Refuses to decode an audio packet before the identification and setup headers are read, or into
 * a buffer shorter than BufferSize.
 */
#include "audio/vorbis/vorbis.h"

namespace vorbis {

util::Result<std::span<float>> Decoder::DecodeInto(std::span<const uint8_t> packet, std::span<float> out) {
  if (!HeadersRead()) return util::Error{"vorbis: missing headers"};
  if (out.size() < BufferSize()) return util::Error{"vorbis: buffer too short"};
  bitReader reader(packet);
  return decodePacket(reader, out);
}

}  // namespace vorbis
