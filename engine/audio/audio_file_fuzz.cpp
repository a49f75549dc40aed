// Opens the input as a sound file of the store and reads it to its end, then
// from a position the input chooses, then looping.
#include <cstdint>
#include <vector>

#include "audio/audio_file.h"
#include "audio/oggvorbis/ogg.h"

namespace {

// Failed reads consume input or report the end; this bounds the slow ones.
constexpr int kMaxCalls = 2000;

uint8_t ReadUpTo(audio::AudioFile& file, int calls) {
  std::vector<uint8_t> buf(4099);
  uint8_t sum = 0;
  for (int i = 0; i < calls; ++i) {
    auto n = file.Read(buf);
    if (n.ok()) {
      for (size_t j = 0; j < *n; ++j) sum = static_cast<uint8_t>(sum + buf[j]);
    } else if (oggvorbis::IsEOF(n.error())) {
      break;
    }
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const embed::Store store({{"f", {data, size}}});
  auto file = audio::NewAudioFile("f", &store);
  if (!file.ok()) return 0;
  volatile uint8_t sink = ReadUpTo(**file, kMaxCalls);
  const uint64_t position = size > 0 ? uint64_t{data[size - 1]} * 997 : 0;
  if ((*file)->Seek(position).ok()) sink = ReadUpTo(**file, kMaxCalls);
  (*file)->SetLooping(true);
  if ((*file)->Seek(0).ok()) sink = ReadUpTo(**file, 4);
  static_cast<void>(sink);
  return 0;
}
