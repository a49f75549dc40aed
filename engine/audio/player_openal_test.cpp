// One real run through OpenAL Soft: its wave-file backend writes the mix,
// which must hold the music the player streamed.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "audio/al/al.h"
#include "audio/player.h"
#include "testsupport/environment.h"

namespace audio {
namespace {

using namespace std::chrono_literals;

// `mono` holds one value per frame, the sum rather than the mean of its channels. A stereo copy of
// a signal therefore has twice its amplitude, which the scale-free correlation below ignores.
struct mix {
  int channels = 0;
  std::vector<float> mono;  // the channels summed
};

// Assembles `bytes` little-endian bytes from `at`, highest byte first; {0x34, 0x12} gives 0x1234.
// The caller keeps at + bytes within b.
uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<size_t>(i)];
  return v;
}

// A file that cannot be opened yields an empty vector.
std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sample data of a WAVE file of 16-bit integer or 32-bit float samples.
mix readWav(const std::string& path) {
  const auto b = readFile(path);
  mix m;
  int bits = 0;
  // Chunks start at 12, after the RIFF id, size and WAVE tag; each has a 4-byte id and a 4-byte
  // size. The size is clamped to the bytes left in the file.
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id(b.begin() + static_cast<ptrdiff_t>(at), b.begin() + static_cast<ptrdiff_t>(at) + 4);
    const size_t size = std::min<size_t>(le(b, at + 4, 4), b.size() - at - 8);
    if (id == "fmt ") {
      // In the fmt body, channels sit at offset 2 and bits per sample at offset 14, which is at +
      // 8 + 14.
      m.channels = static_cast<int>(le(b, at + 10, 2));
      bits = static_cast<int>(le(b, at + 22, 2));
    } else if (id == "data" && m.channels > 0) {
      // For example, stereo 32-bit float gives 2 * 32 / 8 = 8 bytes per frame.
      const size_t frame = static_cast<size_t>(m.channels * bits / 8);
      for (size_t f = 0; f + frame <= size; f += frame) {
        float sum = 0;
        for (int c = 0; c < m.channels; ++c) {
          const size_t p = at + 8 + f + static_cast<size_t>(c * bits / 8);
          if (bits == 16) {
            // Signed 16-bit samples are scaled into [-1, 1); any other width is read as a 32-bit
            // float whose bits are copied by memcpy.
            sum += static_cast<int16_t>(le(b, p, 2)) / 32768.0f;
          } else {
            const uint32_t u = le(b, p, 4);
            float v;
            std::memcpy(&v, &u, sizeof v);
            sum += v;
          }
        }
        m.mono.push_back(sum);
      }
    }
    // Chunks are padded to an even size, so a 5-byte chunk advances by 8 + 5 + 1 = 14.
    at += 8 + size + size % 2;
  }
  return m;
}

// Normalized cross-correlation of a[0, n) with b[lag, lag + n). A result of 1 means the same shape
// at any positive scale, and a window with no energy scores 0. The caller keeps lag + n within b.
double correlation(const std::vector<float>& a, const std::vector<float>& b, size_t lag, size_t n) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    ab += a[i] * b[lag + i];
    aa += a[i] * a[i];
    bb += b[lag + i] * b[lag + i];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

TEST(PlayerOpenAL, MusicReachesTheOutput) {
  // Beside the music, in this build's folder.
  const std::string music = MUSIC_FILE;
  const std::string dir = music.substr(0, music.rfind('/'));
  const std::string wav = dir + "/player_openal_mix.wav";
  const std::string conf = dir + "/player_openal.conf";
  // The old mix is removed so that a failed run cannot pass on a stale file.
  std::remove(wav.c_str());
  // The config makes OpenAL Soft write its mix at 48000 Hz to `wav` through the wave driver.
  std::ofstream(conf) << "[general]\ndrivers=wave\nfrequency=48000\n[wave]\nfile=" << wav << "\n";
  testsupport::SetEnv("ALSOFT_CONF", conf);
  // ALSOFT_DRIVERS is unset so it cannot override the drivers the config names.
  testsupport::UnsetEnv("ALSOFT_DRIVERS");

  const auto ogg = readFile(music);
  ASSERT_FALSE(ogg.empty()) << music;
  const embed::Store store({{"music.ogg", ogg}});
  std::vector<float> decoded;
  {
    auto af = NewAudioFile("music.ogg", &store);
    ASSERT_TRUE(af.ok());
    std::vector<uint8_t> buf(4096);
    ::testing::internal::CaptureStderr();
    // The reference decode reads until Read fails at the end of the stream, taking each byte pair
    // as one signed little-endian 16-bit sample.
    for (auto n = (*af)->Read(buf); n.ok(); n = (*af)->Read(buf)) {
      for (size_t i = 0; i + 1 < *n; i += 2) {
        decoded.push_back(static_cast<int16_t>(buf[i] | buf[i + 1] << 8) / 32768.0f);
      }
    }
    ::testing::internal::GetCapturedStderr();
  }
  // The check leaves far more samples than the 2048-sample window used to find the start.
  ASSERT_GT(decoded.size(), 20000u);

  // With the config above, the default device is the wave writer.
  auto device = al::OpenDevice("");
  ASSERT_TRUE(device.ok()) << device.error().message;
  auto context = al::CreateContext(*device, {});
  ASSERT_TRUE(context.ok());
  ASSERT_TRUE(al::MakeContextCurrent(*context).ok());
  {
    auto player = Player::NewPlayer("music.ogg", &store);
    ASSERT_TRUE(player.ok());
    (*player)->SetLooping(false);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE((*player)->Play().ok());
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!(*player)->EndPosted() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE((*player)->EndPosted()) << "the music ends on its own";
    EXPECT_EQ((*player)->State(), al::kStopped);
  }
  // The mix is read only after the device is closed, once the wave backend has stopped writing.
  ASSERT_TRUE(al::CloseDevice(*device).ok());

  const mix out = readWav(wav);
  ASSERT_GT(out.channels, 0);
  ASSERT_GE(out.mono.size(), decoded.size());
  // Find where the music starts with a short window, then compare it all.
  const size_t window = 2048;
  size_t best = 0;
  double bestScore = -1;
  // Every lag at which the whole decode fits is tried, but each is scored on 2048 samples only,
  // and the earliest best lag is kept. Music that starts after 480 frames of silence gives best =
  // 480.
  for (size_t lag = 0; lag + decoded.size() <= out.mono.size(); ++lag) {
    const double score = correlation(decoded, out.mono, lag, window);
    if (score > bestScore) {
      bestScore = score;
      best = lag;
    }
  }
  // The full-length correlation at that lag must exceed 0.95.
  EXPECT_GT(correlation(decoded, out.mono, best, decoded.size()), 0.95) << "at lag " << best;
}

}  // namespace
}  // namespace audio
