// Runs the oggdec program on an oggenc file: its samples must be libvorbis's
// up to the stream's end, its summary line right, and a file it cannot
// decode must end in status 1 with a message naming the file and the fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "audio/vorbis/testing/reference.h"
#include "testsupport/child.h"

namespace {

using namespace vorbis::testing;

ProgramRun Oggdec(const std::string& file) { return RunOn(OGGDEC_PATH, file); }

std::string goodFile() { return MakeFixture(FixtureMatrix()[1], ScratchDir()); }

std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = ScratchDir() + "/" + name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

TEST(OggdecTest, WritesTheDecodedSamplesUpToTheStreamEnd) {
  const std::string file = goodFile();
  ASSERT_FALSE(file.empty());
  const Decoded reference = DecodeWithLibvorbis(ReadPackets(ReadFile(file)));
  std::vector<float> expected;
  for (const Block& b : reference.blocks) expected.insert(expected.end(), b.begin(), b.end());
  // The last packet's output runs past the length the last page records.
  const int64_t frames = PlayWithVorbisfile(file).frames;
  ASSERT_LT(frames * 2, static_cast<int64_t>(expected.size()));
  expected.resize(static_cast<size_t>(frames * 2));

  const ProgramRun r = Oggdec(file);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.out.size(), expected.size() * sizeof(float));
  std::vector<float> samples(expected.size());
  std::memcpy(samples.data(), r.out.data(), r.out.size());
  for (size_t i = 0; i < samples.size(); ++i) ASSERT_NEAR(samples[i], expected[i], 1e-6f) << i;
  EXPECT_EQ(r.err, "channels 2 rate 44100 frames " + std::to_string(frames) + "\n");
}

std::string replaced(std::string text, const std::string& what, const std::string& with) {
  for (size_t at; (at = text.find(what)) != std::string::npos;) text.replace(at, what.size(), with);
  return text;
}

TEST(OggdecTest, NamesTheFileAndTheFault) {
  const auto good = ReadFile(goodFile());
  ASSERT_FALSE(good.empty());
  static constexpr char kPattern[] = "OggS";
  // The identification page, the comment and setup page, then audio.
  const auto firstAudioPage = [&] {
    auto at = good.begin();
    for (int i = 0; i < 2; ++i) at = std::search(at + 1, good.end(), kPattern, kPattern + 4);
    return at;
  }();
  auto flipped = good;
  flipped[flipped.size() / 2] ^= 0x40;
  const std::string text = "This is a text file, not a sound file.\n";
  // {file} and {frames}: the file and the frames written before the fault.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string message;
  } cases[] = {
      {"empty.ogg", {}, "oggdec: {file}: the file is empty"},
      {"text.ogg", {text.begin(), text.end()},
       "oggdec: {file}: not a readable Ogg Vorbis stream: ogg: missing capture pattern"},
      {"headers.ogg", {good.begin(), firstAudioPage},
       "oggdec: {file}: not a readable Ogg Vorbis stream: no audio after the headers"},
      {"id_only.ogg", {good.begin(), good.begin() + 58},
       "oggdec: {file}: not a readable Ogg Vorbis stream: the file is cut short (unexpected EOF)"},
      {"cut.ogg", {good.begin(), good.begin() + static_cast<ptrdiff_t>(good.size() / 2)},
       "oggdec: {file}: decoding stopped after {frames} frames: the file is cut short (unexpected EOF)"},
      {"flipped.ogg", flipped, "oggdec: {file}: decoding stopped after {frames} frames: ogg: wrong checksum"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = writeFile(c.name, c.bytes);
    const ProgramRun r = Oggdec(path);
    EXPECT_EQ(r.status, 1);
    const std::string frames = std::to_string(r.out.size() / sizeof(float) / 2);
    EXPECT_EQ(r.err, replaced(replaced(c.message, "{file}", path), "{frames}", frames) + "\n");
  }
  // Paths that are no file written here. Only a regular file's end is its
  // size: a device that reads as zeros is no empty file.
  const std::string missing = ScratchDir() + "/missing.ogg";
  const struct {
    std::string path;
    std::string message;
  } others[] = {
      {missing, "oggdec: cannot open " + missing + ": No such file or directory"},
      {"/dev/zero", "oggdec: /dev/zero: not a readable Ogg Vorbis stream: ogg: missing capture pattern"},
  };
  for (const auto& c : others) {
    SCOPED_TRACE(c.path);
    // Not RunOn: it would put its output files beside the path.
    const auto r = testsupport::RunProgram(OGGDEC_PATH, {c.path});
    EXPECT_TRUE(r.exited && r.exitCode == 1) << "status " << r.exitCode << ", signal " << r.signal;
    EXPECT_EQ(r.errors, c.message + "\n");
  }
}

// Chained streams (files joined one after the other): only the first is
// decoded, as if it were alone, and the run must not pass for a whole
// decode. Bytes that are no page after the stream change nothing.
std::vector<uint8_t> joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(OggdecTest, SaysWhenChainedStreamsWereNotDecoded) {
  const auto first = ReadFile(goodFile());
  const auto second = ReadFile(MakeFixture(FixtureMatrix()[4], ScratchDir()));
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  const ProgramRun alone = Oggdec(writeFile("first.ogg", first));
  ASSERT_EQ(alone.status, 0) << alone.err;
  const std::string frames = std::to_string(alone.out.size() / sizeof(float) / 2);
  const std::string notDecoded =
      "the file holds further streams that were not decoded; the first gave " + frames + " frames";
  const std::vector<uint8_t> trailer(300, 0);
  const struct {
    const char* name;
    std::vector<uint8_t> after;
    int status;
    std::string message;  // after "oggdec: <file>: "; none for a whole decode
  } cases[] = {
      {"another_stream.ogg", second, 1, notDecoded},
      {"same_stream_twice.ogg", first, 1, notDecoded},
      {"three_streams.ogg", joined(second, first), 1, notDecoded},
      {"zeros_after.ogg", trailer, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = writeFile(c.name, joined(first, c.after));
    const ProgramRun r = Oggdec(path);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.out == alone.out) << "the first stream, decoded as if alone";
    EXPECT_EQ(r.err, c.message.empty() ? alone.err : "oggdec: " + path + ": " + c.message + "\n");
  }
}

}  // namespace
