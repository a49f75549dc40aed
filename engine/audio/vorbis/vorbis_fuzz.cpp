// Fuzz entry: the input is a list of packets, each a 16-bit little-endian
// length and that many bytes. The first three go to ReadHeader, the rest
// (up to 64) to DecodeInto.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "audio/vorbis/vorbis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  vorbis::Decoder decoder;
  std::vector<float> out;
  for (int packet = 0; packet < 3 + 64 && input.size() >= 2; ++packet) {
    const size_t length = std::min<size_t>(input[0] | size_t{input[1]} << 8, input.size() - 2);
    const auto bytes = input.subspan(2, length);
    input = input.subspan(2 + length);
    if (packet < 3) {
      if (!decoder.ReadHeader(bytes).ok()) return 0;
      continue;
    }
    out.resize(decoder.BufferSize());
    (void)decoder.DecodeInto(bytes, out);
  }
  return 0;
}
