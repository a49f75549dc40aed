// Reads every packet of the input, then asks for its length and seeks to a
// position the input chooses, touching every byte handed out.
#include <cstdint>

#include "audio/oggvorbis/ogg.h"

namespace {

// Every failed call consumes bytes or reports the end, so this only bounds
// inputs the reader would take long over.
constexpr int kMaxCalls = 100000;

uint8_t Touch(std::span<const uint8_t> packet) {
  uint8_t sum = 0;
  for (uint8_t b : packet) sum = static_cast<uint8_t>(sum + b);
  return sum;
}

uint8_t ReadToEnd(oggvorbis::oggReader& r, int maxCalls) {
  uint8_t sum = 0;
  for (int i = 0; i < maxCalls; ++i) {
    auto packet = r.NextPacket();
    if (packet.ok()) {
      sum = static_cast<uint8_t>(sum + Touch(*packet));
    } else if (oggvorbis::IsEOF(packet.error())) {
      break;
    }
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  util::MemoryReader source({data, size});
  oggvorbis::oggReader r(source);
  volatile uint8_t sink = ReadToEnd(r, kMaxCalls);
  auto length = r.LastPosition();
  const int64_t target = size > 0 ? int64_t{data[size - 1]} * 1000 : 0;
  if (r.SeekPageBefore(length.ok() && target > *length ? *length / 2 : target).ok()) {
    sink = static_cast<uint8_t>(sink + ReadToEnd(r, 8));
  }
  (void)sink;
  return 0;
}
