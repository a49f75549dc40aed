// Runs the oggdec program on an oggenc file: its samples must be libvorbis's,
// its summary line right, and a damaged file must end in status 1.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "audio/vorbis/testing/reference.h"

namespace {

using namespace vorbis::testing;

struct run {
  int status;
  std::vector<uint8_t> out;
  std::string err;
};

run Oggdec(const std::string& file) {
  const std::string out = file + ".raw", err = file + ".err";
  const int status = std::system((std::string(OGGDEC_PATH) + " " + file + " >" + out + " 2>" + err).c_str());
  const auto errBytes = ReadFile(err);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), std::string(errBytes.begin(), errBytes.end())};
}

TEST(OggdecTest, WritesTheDecodedSamples) {
  const std::string file = MakeFixture(FixtureMatrix()[1], ScratchDir());
  ASSERT_FALSE(file.empty());
  const Decoded reference = DecodeWithLibvorbis(ReadPackets(ReadFile(file)));
  std::vector<float> expected;
  for (const Block& b : reference.blocks) expected.insert(expected.end(), b.begin(), b.end());

  const run r = Oggdec(file);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.out.size(), expected.size() * sizeof(float));
  std::vector<float> samples(expected.size());
  std::memcpy(samples.data(), r.out.data(), r.out.size());
  for (size_t i = 0; i < samples.size(); ++i) ASSERT_NEAR(samples[i], expected[i], 1e-6f) << i;
  EXPECT_EQ(r.err, "channels 2 rate 44100 frames " + std::to_string(expected.size() / 2) + "\n");
}

TEST(OggdecTest, FailsWithTheErrorText) {
  const std::string file = MakeFixture(FixtureMatrix()[1], ScratchDir());
  auto bytes = ReadFile(file);
  bytes.resize(bytes.size() / 2);
  const std::string cut = ScratchDir() + "/cut.ogg";
  std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const run r = Oggdec(cut);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "unexpected EOF\n");
  EXPECT_EQ(Oggdec(ScratchDir() + "/missing.ogg").status, 1);
}

}  // namespace
