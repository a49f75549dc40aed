// Runs the oggdec program on an oggenc file: its samples must be libvorbis's
// up to the stream's end, its summary line right, and a file it cannot
// decode must end in status 1 with a message naming the file and the fault;
// so must a run short of memory or of room to write, as a shell's limits
// make it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>

#include "audio/oggvorbis/ogg.h"
#include "audio/oggvorbis/testing/pages.h"
#include "audio/vorbis/testing/bitwriter.h"
#include "audio/vorbis/testing/handmade.h"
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
      // A stream that gives no byte is empty, whatever its kind; one whose
      // size says 0 may still give bytes.
      {"/dev/null", "oggdec: /dev/null: the file is empty"},
      {"/proc/self/status", "oggdec: /proc/self/status: not a readable Ogg Vorbis stream: ogg: missing capture pattern"},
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

// oggdec as a shell starts it, in a child: its standard input a pipe that
// `feed` writes from another process (empty without one), its standard
// output into `output`, its address space and the files it writes limited.
struct Confined {
  std::string file = "";
  std::function<void(int fd)> feed = nullptr;
  std::string output = "/dev/null";
  rlim_t addressSpace = RLIM_INFINITY;
  rlim_t fileSize = RLIM_INFINITY;
};

// How it ended; `output` holds what it wrote to standard error.
testsupport::ChildResult RunConfined(const Confined& c) {
  return testsupport::RunInChild([&] {
    dup2(STDOUT_FILENO, STDERR_FILENO);
    int in[2];
    if (pipe(in) != 0) _exit(126);
    if (fork() == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      close(in[0]);
      if (c.feed) c.feed(in[1]);
      _exit(0);
    }
    close(in[1]);
    dup2(in[0], STDIN_FILENO);
    dup2(open(c.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
    const rlimit addressSpace{c.addressSpace, c.addressSpace}, fileSize{c.fileSize, c.fileSize};
    if (setrlimit(RLIMIT_AS, &addressSpace) != 0 || setrlimit(RLIMIT_FSIZE, &fileSize) != 0) _exit(126);
    // As a shell leaves it: a write past the file-size limit ends the process.
    std::signal(SIGXFSZ, SIG_DFL);
    execl(OGGDEC_PATH, OGGDEC_PATH, c.file.c_str(), nullptr);
    _exit(127);
  });
}

struct ConfinedCase {
  const char* name;
  Confined run;
  std::string says;  // on standard error, with status 1
};

void ExpectRefusals(const std::vector<ConfinedCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = RunConfined(c.run);
    EXPECT_TRUE(r.exited && r.exitCode == 1) << "status " << r.exitCode << ", signal " << r.signal;
    EXPECT_EQ(r.output, c.says + "\n");
  }
}

// A hand-made stream whose samples fit the output's buffer whole, so that
// they are first written when the output is flushed at the end.
std::string bufferedWholeFile() {
  using namespace oggvorbis::testing;
  const std::string path = writeFile("buffered_whole.ogg", Joined(MakeHandmadeStream(1, 1).pages));
  const ProgramRun run = Oggdec(path);
  struct stat full {};
  const bool fits = run.status == 0 && !run.out.empty() && stat("/dev/full", &full) == 0 &&
                    run.out.size() < static_cast<size_t>(full.st_blksize);
  EXPECT_TRUE(fits) << run.out.size() << " bytes of samples";
  return path;
}

TEST(OggdecTest, SaysWhyItCannotWriteOrFindsNothing) {
  const std::string good = goodFile();
  ASSERT_FALSE(good.empty());
  const std::string cannotWrite = "oggdec: " + good + ": cannot write the samples to standard output: ";
  const std::string buffered = bufferedWholeFile();
  ExpectRefusals({
      {"an empty pipe", {.file = "/dev/stdin"}, "oggdec: /dev/stdin: the file is empty"},
      {"a full disk", {.file = good, .output = "/dev/full"}, cannotWrite + std::strerror(ENOSPC)},
      {"a full disk met only by the last flush", {.file = buffered, .output = "/dev/full"},
       "oggdec: " + buffered + ": cannot write the samples to standard output: " + std::strerror(ENOSPC)},
      {"a file-size limit", {.file = good, .output = ScratchDir() + "/limited.raw", .fileSize = 64 << 10},
       cannotWrite + std::strerror(EFBIG)},
  });
}

// Writes one packet that never ends, page after page, until the reader has
// gone or has taken far more than any packet may hold.
void FeedEndlessPacket(int fd) {
  using oggvorbis::testing::PageBytes;
  const std::vector<uint8_t> lacing(255, 255);
  const std::vector<uint8_t> content(255 * 255, 'p');
  const std::vector<uint8_t> pages[] = {PageBytes(0, -1, lacing, content),
                                        PageBytes(oggvorbis::pageHeader::kContinued, -1, lacing, content)};
  for (size_t i = 0, written = 0; written < 4 * oggvorbis::kMaxPacketSize; ++i) {
    const auto& page = pages[std::min<size_t>(i, 1)];
    for (size_t at = 0; at < page.size();) {
      const ssize_t n = write(fd, page.data() + at, page.size() - at);
      if (n <= 0) return;
      at += static_cast<size_t>(n);
    }
    written += page.size();
  }
}

// A setup whose one codebook has 2^22 entries in a few bytes: within what
// the decoder allows a setup, but more than the address space given below.
std::string hugeCodebookFile() {
  using namespace vorbis::testing;
  constexpr uint32_t kEntries = 1u << 22;
  BitWriter setup;
  setup.Header(5).Put(0, 8).Put(0x564342, 24).Put(1, 16).Put(kEntries, 24);
  setup.Put(1, 1).Put(22 - 1, 5).Put(kEntries, 23).Put(0, 4);  // ordered: every entry 22 bits long
  using oggvorbis::testing::PacketsPage;
  const std::vector<uint8_t> bytes = oggvorbis::testing::Joined({
      PacketsPage(oggvorbis::testing::kFirstPage, 0, {Identification(2, 0xB8)}, 1),
      PacketsPage(0, 0, {Comments(), setup.Data()}, 1),
  });
  return writeFile("huge_codebook.ogg", bytes);
}

TEST(OggdecTest, SaysWhenMemoryRunsShort) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer cannot run in a limited address space";
#endif
  constexpr rlim_t kMiB = 1 << 20;
  const std::string huge = hugeCodebookFile();
  ExpectRefusals({
      {"a packet that never ends, memory to spare",
       {.file = "/dev/stdin", .feed = FeedEndlessPacket, .addressSpace = 256 * kMiB},
       "oggdec: /dev/stdin: not a readable Ogg Vorbis stream: ogg: packet too large"},
      {"a packet that never ends, little memory",
       {.file = "/dev/stdin", .feed = FeedEndlessPacket, .addressSpace = 32 * kMiB},
       "oggdec: /dev/stdin: out of memory"},
      {"a header larger than memory", {.file = huge, .addressSpace = 32 * kMiB},
       "oggdec: " + huge + ": not a readable Ogg Vorbis stream: vorbis: out of memory"},
  });
}

}  // namespace
