// Damaged streams: every truncation and a sweep of single-byte changes over
// the header packets and the first audio packets must end in an error value
// or in samples, never in a crash, a hang or an access outside a buffer (the
// sanitizer build runs this too).
#include <gtest/gtest.h>

#include "audio/vorbis/testing/reference.h"
#include "audio/vorbis/vorbis.h"

namespace vorbis::testing {
namespace {

constexpr size_t kAudioPackets = 4;

std::vector<Packet> FixturePackets(const std::string& name) {
  for (const Fixture& f : FixtureMatrix()) {
    if (f.name == name) {
      auto packets = ReadPackets(ReadFile(MakeFixture(f, ScratchDir())));
      if (packets.size() > 3 + kAudioPackets) packets.resize(3 + kAudioPackets);
      return packets;
    }
  }
  return {};
}

// Decodes the audio packets after the headers; the frame count.
long DecodeAudio(Decoder& decoder, const std::vector<Packet>& packets) {
  std::vector<float> out(decoder.BufferSize());
  long frames = 0;
  for (size_t i = 3; i < packets.size(); ++i) {
    auto samples = decoder.DecodeInto(packets[i], out);
    if (samples.ok()) frames += static_cast<long>(samples->size()) / decoder.Channels();
  }
  return frames;
}

// A fresh decoder over all packets; -1 when a header is refused.
long DecodeAll(const std::vector<Packet>& packets) {
  Decoder decoder;
  for (size_t i = 0; i < 3; ++i) {
    if (!decoder.ReadHeader(packets[i]).ok()) return -1;
  }
  return DecodeAudio(decoder, packets);
}

// Calls damage(packet, i) for byte positions i of each header packet in
// headers and of every audio packet: all of them, but every third of a setup
// header and at most about 300 per audio packet, to keep the sweep in
// seconds under the sanitizers.
template <typename Damage>
void SweepPackets(const std::vector<Packet>& packets, std::initializer_list<size_t> headers, Damage damage) {
  for (size_t p : headers) {
    const size_t stride = p == 2 ? 3 : 1;
    for (size_t i = 0; i < packets[p].size(); i += stride) {
      auto damaged = packets;
      damage(damaged[p], i);
      DecodeAll(damaged);
    }
  }
  // Audio damage reuses one set of headers.
  Decoder decoder;
  for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(decoder.ReadHeader(packets[i]).ok());
  for (size_t p = 3; p < packets.size(); ++p) {
    const size_t stride = packets[p].size() / 300 + 1;
    for (size_t i = 0; i < packets[p].size(); i += stride) {
      auto damaged = packets;
      damage(damaged[p], i);
      decoder.Clear();
      DecodeAudio(decoder, damaged);
    }
  }
}

void Truncate(Packet& packet, size_t length) { packet.resize(length); }
// One bit per position, cycling through the bit numbers, and the whole byte.
void FlipBit(Packet& packet, size_t i) { packet[i] ^= static_cast<uint8_t>(1u << (i % 8)); }
void FlipByte(Packet& packet, size_t i) { packet[i] ^= 0xFF; }

TEST(DamageTest, CutHeadersAreRefused) {
  const auto packets = FixturePackets("mono_8k");
  ASSERT_EQ(packets.size(), 3 + kAudioPackets);
  for (size_t p : {0, 2}) {
    for (size_t length = 0; length < packets[p].size(); ++length) {
      auto damaged = packets;
      damaged[p].resize(length);
      EXPECT_EQ(DecodeAll(damaged), -1) << "packet " << p << " cut to " << length;
    }
  }
}

TEST(DamageTest, CutAudioPacketsStillDecode) {
  const auto packets = FixturePackets("noise_q3");
  ASSERT_EQ(packets.size(), 3 + kAudioPackets);
  const long whole = DecodeAll(packets);
  Decoder decoder;
  for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(decoder.ReadHeader(packets[i]).ok());
  for (size_t p = 3; p < packets.size(); ++p) {
    for (size_t length = 1; length < packets[p].size(); ++length) {
      auto damaged = packets;
      damaged[p].resize(length);
      decoder.Clear();
      EXPECT_EQ(DecodeAudio(decoder, damaged), whole) << "packet " << p << " cut to " << length;
    }
  }
}

TEST(DamageTest, SweepsOverHeadersAndAudio) {
  const auto mono = FixturePackets("mono_8k");
  ASSERT_EQ(mono.size(), 3 + kAudioPackets);
  SweepPackets(mono, {0, 1, 2}, FlipBit);
  SweepPackets(mono, {0}, FlipByte);
  const struct {
    const char* name;
    void (*damage)(Packet&, size_t);
  } others[] = {{"six_channels", FlipBit}, {"clicks", Truncate}, {"noise_q10", FlipByte}};
  for (const auto& other : others) {
    const auto packets = FixturePackets(other.name);
    ASSERT_EQ(packets.size(), 3 + kAudioPackets) << other.name;
    SweepPackets(packets, {0}, other.damage);
  }
}

}  // namespace
}  // namespace vorbis::testing
