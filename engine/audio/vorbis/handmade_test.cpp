// Hand-made streams for what oggenc never writes: floor 0, residue types 0
// and 1, several submaps, lookup type 2, a single-entry codebook. Their
// audio packets are random bits after a valid packet header; libvorbis
// decodes the same packets for comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/vorbis/testing/handmade.h"
#include "audio/vorbis/testing/reference.h"
#include "audio/vorbis/vorbis.h"

namespace vorbis::testing {
namespace {

void ExpectClose(const Decoded& ours, const Decoded& reference, float relative) {
  ASSERT_EQ(ours.error, "");
  ASSERT_EQ(ours.blocks.size(), reference.blocks.size());
  size_t compared = 0;
  for (size_t b = 0; b < ours.blocks.size(); ++b) {
    ASSERT_EQ(ours.blocks[b].size(), reference.blocks[b].size()) << "packet " << b;
    // Random floor 0 curves reach the limits of float, where the two
    // decoders' rounding (float there, double here) no longer agrees; such
    // samples are left out.
    const auto comparable = [](float v) { return std::fabs(v) < 1e20f; };
    float scale = 1;
    for (float v : reference.blocks[b]) scale = comparable(v) ? std::max(scale, std::fabs(v)) : scale;
    for (size_t i = 0; i < ours.blocks[b].size(); ++i) {
      if (!comparable(reference.blocks[b][i])) continue;
      ASSERT_NEAR(ours.blocks[b][i], reference.blocks[b][i], relative * scale) << "packet " << b << " sample " << i;
      compared += reference.blocks[b][i] != 0;
    }
  }
  EXPECT_GT(compared, 1000u);  // audible output, not silence
}

struct Case {
  const char* name;
  int channels;
  std::vector<MappingSpec> mappings;
  float tolerance;  // relative to the block's largest sample
};

class HandmadeTest : public ::testing::TestWithParam<Case> {};

TEST_P(HandmadeTest, MatchesLibvorbis) {
  const Case& c = GetParam();
  std::vector<Packet> packets = {Identification(c.channels, 0xB8), Comments(),
                                 SetupHeader(c.mappings, ilog(c.channels - 1))};
  for (Packet& p : AudioPackets(RandomModes(24, 5), 2000, 11)) packets.push_back(std::move(p));
  const Decoded reference = DecodeWithLibvorbis(packets);
  ASSERT_EQ(reference.error, "");
  ExpectClose(DecodeWithOurs(packets), reference, c.tolerance);
}

const std::vector<Case> kCases = {
    {"floor1_residue0_residue1_two_submaps", 2,
     {{{0, 1}, {{0, 0}, {0, 1}}, {{0, 1}}}, {{}, {{0, 2}}, {}}}, 1e-6f},
    {"floor1_residue2_coupled", 2, {{{}, {{0, 2}}, {{1, 0}}}}, 1e-6f},
    {"three_channels_three_submaps", 3,
     {{{2, 0, 1}, {{0, 0}, {0, 1}, {0, 2}}, {{0, 2}}}, {{}, {{0, 1}}, {{2, 1}, {0, 1}}}}, 1e-6f},
    {"floor0", 2, {{{}, {{1, 1}}, {}}, {{0, 1}, {{2, 0}, {1, 2}}, {{0, 1}}}}, 1e-3f},
};

INSTANTIATE_TEST_SUITE_P(Streams, HandmadeTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorbis::testing
