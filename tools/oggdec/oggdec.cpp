// oggdec FILE: decodes an Ogg Vorbis file with the engine's own Ogg reader
// and Vorbis decoder, writes the interleaved 32-bit float samples (native
// byte order) to standard output and "channels C rate R frames N" to
// standard error. A decoding error is printed instead, with exit status 1.
#include <cstdio>
#include <vector>

#include "audio/oggvorbis/ogg.h"
#include "audio/vorbis/vorbis.h"
#include "util/stream.h"

namespace {

util::Status decodeFile(const char* path) {
  auto file = util::FileReader::Open(path);
  if (!file.ok()) return file.error();
  oggvorbis::oggReader ogg(**file);
  vorbis::Decoder decoder;
  std::vector<float> out;
  long frames = 0;
  int headers = 0;
  for (;;) {
    auto packet = ogg.NextPacket();
    if (!packet.ok()) {
      if (oggvorbis::IsEOF(packet.error()) && headers == 3) break;
      return packet.error();
    }
    if (headers < 3) {
      if (auto status = decoder.ReadHeader(*packet); !status.ok()) return status;
      if (++headers == 3) out.resize(decoder.BufferSize());
      continue;
    }
    auto samples = decoder.DecodeInto(*packet, out);
    if (!samples.ok()) return samples.error();
    if (std::fwrite(samples->data(), sizeof(float), samples->size(), stdout) != samples->size()) {
      return util::Error{"oggdec: cannot write the samples"};
    }
    frames += static_cast<long>(samples->size()) / decoder.Channels();
  }
  std::fprintf(stderr, "channels %d rate %d frames %ld\n", decoder.Channels(), decoder.SampleRate(), frames);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: oggdec FILE\n");
    return 2;
  }
  if (auto status = decodeFile(argv[1]); !status.ok()) {
    std::fprintf(stderr, "%s\n", status.error().message.c_str());
    return 1;
  }
  return 0;
}
