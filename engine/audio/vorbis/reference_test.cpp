// Our decoder against libvorbis, packet by packet, over oggenc files that
// cover the qualities, rates, channel counts and block switching met in
// practice; and whole files through the oggdec tool (the engine's stream
// reader) against the reference player library.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "audio/vorbis/testing/reference.h"

namespace vorbis::testing {
namespace {

constexpr float kTolerance = 1e-6f;

// Compares block by block; reports the first mismatch and the largest error.
void ExpectSameOutput(const Decoded& ours, const Decoded& reference, float tolerance) {
  ASSERT_EQ(ours.error, "");
  ASSERT_EQ(ours.channels, reference.channels);
  ASSERT_EQ(ours.rate, reference.rate);
  ASSERT_EQ(ours.blocks.size(), reference.blocks.size());
  float worst = 0;
  for (size_t b = 0; b < ours.blocks.size(); ++b) {
    const Block& mine = ours.blocks[b];
    const Block& theirs = reference.blocks[b];
    ASSERT_EQ(mine.size(), theirs.size()) << "packet " << b;
    for (size_t i = 0; i < mine.size(); ++i) {
      const float error = std::fabs(mine[i] - theirs[i]);
      worst = std::max(worst, error);
      ASSERT_LE(error, tolerance) << "packet " << b << " sample " << i << ": " << mine[i] << " vs " << theirs[i];
    }
  }
  ::testing::Test::RecordProperty("max_error", std::to_string(worst));
}

class ReferenceTest : public ::testing::TestWithParam<Fixture> {};

TEST_P(ReferenceTest, MatchesLibvorbis) {
  const std::string path = MakeFixture(GetParam(), ScratchDir());
  ASSERT_FALSE(path.empty()) << "could not encode " << GetParam().name;
  const auto packets = ReadPackets(ReadFile(path));
  ASSERT_GT(packets.size(), 3u);
  ExpectSameOutput(DecodeWithOurs(packets), DecodeWithLibvorbis(packets), kTolerance);
}

// The stream reader ends and starts each file where its granule positions
// say, as the reference player does: the same frames, and the same samples
// within the decoder's tolerance once clamped to [-1, 1] as the reader does.
TEST_P(ReferenceTest, PlaysLikeVorbisfileThroughOggdec) {
  const std::string path = MakeFixture(GetParam(), ScratchDir());
  ASSERT_FALSE(path.empty()) << "could not encode " << GetParam().name;
  const Played reference = PlayWithVorbisfile(path);
  ASSERT_EQ(reference.error, "");
  ASSERT_EQ(reference.samples.size(), static_cast<size_t>(reference.frames * reference.channels));

  const ProgramRun run = RunOn(OGGDEC_PATH, path);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "channels " + std::to_string(reference.channels) + " rate " + std::to_string(reference.rate) +
                         " frames " + std::to_string(reference.frames) + "\n");
  Decoded ours{reference.channels, reference.rate, {Block(run.out.size() / sizeof(float))}, ""};
  std::memcpy(ours.blocks[0].data(), run.out.data(), ours.blocks[0].size() * sizeof(float));
  Decoded clamped{reference.channels, reference.rate, {reference.samples}, ""};
  for (float& v : clamped.blocks[0]) v = std::clamp(v, -1.0f, 1.0f);
  ExpectSameOutput(ours, clamped, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(Oggenc, ReferenceTest, ::testing::ValuesIn(FixtureMatrix()),
                         [](const auto& info) { return info.param.name; });

// The matrix is only worth something if it reaches every block transition
// (long-long, short-short and both changes of size) with audible output.
TEST(ReferenceMatrixTest, CoversEveryBlockTransition) {
  const Fixture& clicks = FixtureMatrix()[11];
  ASSERT_EQ(clicks.name, "clicks");
  const auto decoded = DecodeWithOurs(ReadPackets(ReadFile(MakeFixture(clicks, ScratchDir()))));
  ASSERT_EQ(decoded.error, "");
  std::set<size_t> frameCounts;
  float loudest = 0;
  for (const Block& block : decoded.blocks) {
    frameCounts.insert(block.size() / 2);
    for (float s : block) loudest = std::max(loudest, std::fabs(s));
  }
  // 44.1 kHz: blocks of 256 and 2048 samples.
  EXPECT_EQ(frameCounts, (std::set<size_t>{0, 128, 576, 1024}));
  EXPECT_GT(loudest, 0.1f);
}

// The fixture program's paths wait in its output's buffer until it ends,
// which is where an output that takes nothing shows.
TEST(FixturesProgramTest, FailsWhenItsPathsCannotBeWritten) {
  const std::string listed = ScratchDir() + "/fixtures.txt", said = ScratchDir() + "/fixtures.err";
  std::string paths;
  for (const Fixture& f : FixtureMatrix()) paths += ScratchDir() + "/" + f.name + ".ogg\n";
  const struct {
    std::string output;
    int status;
    std::string err;
  } cases[] = {
      {listed, 0, ""},
      {"/dev/full",
       1, std::string("vorbis_fixtures: cannot write the paths to standard output: ") + std::strerror(ENOSPC) + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const std::string command =
        std::string(VORBIS_FIXTURES_PATH) + " '" + ScratchDir() + "' >'" + c.output + "' 2>'" + said + "'";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << "status " << status;
    const auto err = ReadFile(said);
    EXPECT_EQ(std::string(err.begin(), err.end()), c.err);
  }
  const auto out = ReadFile(listed);
  EXPECT_EQ(std::string(out.begin(), out.end()), paths);
}

}  // namespace
}  // namespace vorbis::testing
