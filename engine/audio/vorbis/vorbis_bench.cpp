// Decoding speed of our decoder next to libvorbis (vorbisfile), stb_vorbis
// and ffmpeg's own decoder on the same files, as multiples of real time, and
// our speed over each of theirs. The machine may be shared: every decoder
// is timed by the processor time it used, round after round in turn, and
// the median round counts.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "audio/vorbis/testing/reference.h"
#include "audio/vorbis/vorbis.h"
#include "bench/bench.h"
// Last: its macros would clash with our headers.
#include <stb/stb_vorbis.h>

namespace vorbis::testing {
namespace {

constexpr int kRounds = 5;

struct memoryFile {
  const std::vector<uint8_t>* bytes;
  size_t offset = 0;
};

size_t readMemory(void* target, size_t size, size_t count, void* source) {
  auto* file = static_cast<memoryFile*>(source);
  const size_t n = std::min(size * count, file->bytes->size() - file->offset);
  std::memcpy(target, file->bytes->data() + file->offset, n);
  file->offset += n;
  return size ? n / size : 0;
}

// Frames decoded by each decoder; the checksum keeps the work from being
// optimised away.
long decodeOurs(const std::vector<uint8_t>& file, double& checksum) {
  const auto packets = ReadPackets(file);
  Decoder decoder;
  for (size_t i = 0; i < 3; ++i) (void)decoder.ReadHeader(packets[i]);
  std::vector<float> out(decoder.BufferSize());
  long frames = 0;
  for (size_t i = 3; i < packets.size(); ++i) {
    auto samples = decoder.DecodeInto(packets[i], out);
    if (!samples.ok() || samples->empty()) continue;
    frames += static_cast<long>(samples->size()) / decoder.Channels();
    checksum += (*samples)[0];
  }
  return frames;
}

long decodeLibvorbis(const std::vector<uint8_t>& file, double& checksum) {
  memoryFile source{&file};
  OggVorbis_File vf;
  ov_callbacks callbacks{readMemory, nullptr, nullptr, nullptr};
  if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) return 0;
  long frames = 0;
  float** pcm;
  int section;
  long n;
  while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0) {
    frames += n;
    checksum += pcm[0][0];
  }
  ov_clear(&vf);
  return frames;
}

long decodeStb(const std::vector<uint8_t>& file, double& checksum) {
  int error = 0;
  stb_vorbis* v = stb_vorbis_open_memory(file.data(), static_cast<int>(file.size()), &error, nullptr);
  if (v == nullptr) return 0;
  long frames = 0;
  float** pcm;
  int channels;
  int n;
  while ((n = stb_vorbis_get_frame_float(v, &channels, &pcm)) > 0) {
    frames += n;
    checksum += pcm[0][0];
  }
  stb_vorbis_close(v);
  return frames;
}

// Processor seconds of one run.
double cpuSeconds(const std::function<void()>& run) {
  const std::clock_t start = std::clock();
  run();
  return double(std::clock() - start) / CLOCKS_PER_SEC;
}

// ffmpeg's processor seconds (user and system) for decoding to the null
// muxer; negative when it cannot run.
double ffmpegSeconds(const std::string& path) {
  const std::string command =
      "ffmpeg -nostdin -hide_banner -benchmark -i " + bench::ShellQuoted(path) + " -f null - 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char line[512];
  double seconds = -1;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    const char* u = std::strstr(line, "utime=");
    const char* s = std::strstr(line, "stime=");
    if (u != nullptr && s != nullptr) seconds = std::atof(u + 6) + std::atof(s + 6);
  }
  return pclose(pipe) == 0 ? seconds : -1;
}

}  // namespace
}  // namespace vorbis::testing

int main() {
  bench::HoldStandardStreams();
  using namespace vorbis::testing;
  const std::vector<Fixture> files = {
      {"bench_stereo_qm1", "synth 60 pinknoise sine 440 sine 660 vol 0.5", 44100, 2, "-q -1"},
      {"bench_stereo_q3", "synth 60 pinknoise sine 440 sine 660 vol 0.5", 44100, 2, "-q 3"},
      {"bench_stereo_q6", "synth 60 pinknoise sine 440 sine 660 vol 0.5", 44100, 2, "-q 6"},
      {"bench_stereo_q10", "synth 60 pinknoise sine 440 sine 660 vol 0.5", 44100, 2, "-q 10"},
      {"bench_mono_q5", "synth 60 pinknoise sine 300 vol 0.5", 44100, 1, "-q 5"},
      {"bench_tiny", "synth 0.01 sine 440", 44100, 2, "-q 3"},
  };
  std::vector<std::string> paths;
  for (const Fixture& f : files) paths.push_back(MakeFixture(f, ScratchDir()));
  std::printf("%-18s %10s %10s %10s %10s   %s\n", "file (60 s)", "ours", "libvorbis", "stb_vorbis", "ffmpeg",
              "our speed over libvorbis's, stb_vorbis's, ffmpeg's");
  double checksum = 0;
  for (size_t i = 0; i + 1 < files.size(); ++i) {
    const auto bytes = ReadFile(paths[i]);
    long frames = 0;
    std::vector<double> ours, ref, stb, ff;
    for (int round = 0; round < kRounds; ++round) {
      ours.push_back(cpuSeconds([&] { frames = decodeOurs(bytes, checksum); }));
      ref.push_back(cpuSeconds([&] { decodeLibvorbis(bytes, checksum); }));
      stb.push_back(cpuSeconds([&] { decodeStb(bytes, checksum); }));
      // Less ffmpeg's start-up and probing, measured on a tiny file.
      const double whole = ffmpegSeconds(paths[i]), startup = ffmpegSeconds(paths.back());
      ff.push_back(whole < 0 || startup < 0 ? -1 : whole - startup);
    }
    const double duration = double(frames) / files[i].rate;
    const auto speed = [&](const std::vector<double>& seconds) {
      const double s = bench::Median(seconds);
      return s > 0 ? duration / s : 0.0;
    };
    const double mine = speed(ours);
    const auto over = [&](double theirs) { return theirs > 0 ? mine / theirs : 0.0; };
    std::printf("%-18s %9.0fx %9.0fx %9.0fx %9.0fx   %.2f %.2f %.2f\n", files[i].name.c_str(), mine, speed(ref),
                speed(stb), speed(ff), over(speed(ref)), over(speed(stb)), over(speed(ff)));
  }
  std::printf("(speeds in multiples of real time, each of the median of %d rounds of processor time; ffmpeg: user "
              "and system time of the command less that on a tiny file; a speed ratio above 1: ours is the faster; "
              "checksum %g)\n",
              kRounds, checksum);
  return bench::EndOutput("vorbis_bench", 0);
}
