/*
 * Tests Reader and the OVFile functions on Ogg Vorbis fixtures synthesized from sox arguments.
 * Each result is compared with testing::Expected over the packets that testing::Split decodes.
 * testing::Mux rebuilds a stream with chosen granule positions and page breaks, which lets the
 * trimming, seeking and chaining cases control what the first and last pages record. readAll
 * drives Read with piece sizes from 1 to 20000 floats, some of them not whole stereo frames. The
 * OVFile tests check the 16-bit conversion, the end-of-stream lines logged to standard error,
 * seeking, and the step each open error names.
 */
#include "audio/oggvorbis/reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <regex>

#include "audio/oggvorbis/oggvorbisfile.h"
#include "audio/oggvorbis/testing/streams.h"
#include "embed/store.h"

namespace oggvorbis {
namespace {

using testing::Expected;
using testing::Stream;

// A fixture's name, sox arguments, rate and channel count all go to testing::MakeOgg through
// bytesOf.
struct fixture {
  std::string name;
  std::string soxArgs;
  int rate;
  int channels;
};

// Lengths in samples ("10s") count at 48 kHz.
const fixture kStereo10{"stereo_10", "synth 10s sine 440", 48000, 2};
// At 48 kHz this is 1000 frames, the total that the OVFile test expects from PcmTotal.
const fixture kMono1000{"mono_1000", "synth 1000s sine 440", 48000, 1};
// 48001 samples: one second plus one frame, so the end cannot fall on a round boundary.
const fixture kStereo48001{"stereo_48001", "synth 48001s pinknoise vol 0.5", 48000, 2};
const fixture kStereo22k{"stereo_22k", "synth 0.2 sine 300 sine 500", 22050, 2};
// A full-scale square wave decodes with overshoot beyond [-1, 1].
const fixture kSquare{"square_full", "synth 0.3 square 200 gain -n", 48000, 1};

std::vector<uint8_t> bytesOf(const fixture& f) {
  return testing::ReadBytes(testing::MakeOgg(f.name, f.soxArgs, f.rate, f.channels));
}

// This uses EXPECT rather than ASSERT so it can return a value. Callers ASSERT on the null it
// gives back when the open fails.
std::unique_ptr<Reader> open(util::MemoryReader& stream) {
  auto r = Reader::NewReader(stream);
  EXPECT_TRUE(r.ok()) << r.error().message;
  return r.ok() ? std::move(*r) : nullptr;
}

// Reads until the end of the stream in pieces of varying sizes, checking
// that every piece is whole frames.
std::vector<float> readAll(Reader& r) {
  // On stereo, Read trims 5, 1, 3 and 7 to 4, 0, 2 and 6 floats. A piece of 1 returns nothing and
  // no error, and the loop goes on.
  static constexpr size_t kPieces[] = {5, 1, 4096, 3, 20000, 2, 7};
  std::vector<float> all;
  std::vector<float> piece(20000);
  // The 100000 bound only stops a reader that never reports the end.
  for (size_t i = 0; i < 100000; ++i) {
    const size_t want = kPieces[i % std::size(kPieces)];
    const ReadCount c = r.Read(std::span(piece).first(want));
    EXPECT_EQ(c.n % static_cast<size_t>(r.Channels()), 0u);
    EXPECT_LE(c.n, want);
    all.insert(all.end(), piece.begin(), piece.begin() + static_cast<ptrdiff_t>(c.n));
    // Samples delivered together with an error were already kept above. EOF is the only error
    // accepted.
    if (!c.err.ok()) {
      EXPECT_TRUE(IsEOF(c.err.error())) << c.err.error().message;
      break;
    }
  }
  return all;
}

// Length must equal the last page's granule, and reading in uneven pieces must give the decoded
// packets from frame 0 to that length.
TEST(Reader, DeliversDecodedSamplesUpToTheLastGranule) {
  for (const fixture& f : {kStereo10, kMono1000, kStereo48001, kStereo22k, kSquare}) {
    SCOPED_TRACE(f.name);
    const auto bytes = bytesOf(f);
    const Stream s = testing::Split(bytes);
    util::MemoryReader stream(bytes);
    auto r = open(stream);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Channels(), f.channels);
    EXPECT_EQ(r->SampleRate(), f.rate);
    EXPECT_EQ(r->Length(), testing::LastGranule(bytes));
    EXPECT_EQ(readAll(*r), Expected(s, 0, r->Length()));
    // Even an empty span reports EOF, because Read checks the end before it trims the request to
    // whole frames.
    EXPECT_TRUE(IsEOF(r->Read(std::span<float>()).err.error())) << "the end stays the end";
  }
}

TEST(Reader, ClampsOvershoot) {
  const Stream s = testing::Split(bytesOf(kSquare));
  float peak = 0;
  for (const auto& block : s.decoded) {
    for (float v : block) peak = std::max(peak, std::fabs(v));
  }
  // If this held no longer, the comparison in the first test would pass whether or not Reader
  // clamps.
  ASSERT_GT(peak, 1.0f) << "the fixture must overshoot to show the clamp";
  // The comparison in the test above is against clamped samples.
}

// A one-float request on stereo trims to nothing. It must leave the destination untouched and
// consume no buffered samples, so the full read afterwards still starts at frame 0.
TEST(Reader, ReadShorterThanAFrameLosesNothing) {
  const auto bytes = bytesOf(kStereo48001);
  util::MemoryReader stream(bytes);
  auto r = open(stream);
  ASSERT_TRUE(r);
  float one[1] = {42};
  const ReadCount c = r->Read(one);
  EXPECT_EQ(c.n, 0u);
  EXPECT_TRUE(c.err.ok());
  EXPECT_EQ(one[0], 42);
  EXPECT_EQ(readAll(*r), Expected(testing::Split(bytes), 0, r->Length()));
}

TEST(Reader, SeeksToAnyFrame) {
  // Pages of known granule positions: they end after audio packets 10 and 20.
  const Stream s = testing::Split(bytesOf(kStereo48001));
  const auto bytes = testing::Mux(s, s.ends, {10, 20});
  util::MemoryReader stream(bytes);
  auto r = open(stream);
  ASSERT_TRUE(r);
  const int64_t length = s.ends.back();
  ASSERT_EQ(r->Length(), length);
  const std::vector<float> fresh = readAll(*r);
  // Positions at, just before and just after page granules, inside the first page, and 5 frames
  // before the end.
  for (int64_t p : {int64_t{0}, int64_t{1}, s.ends[1] - 1, s.ends[10], s.ends[10] + 1, s.ends[20] - 3, s.ends[25] + 100,
                    length - 5}) {
    SCOPED_TRACE(p);
    ASSERT_TRUE(r->SetPosition(p).ok());
    EXPECT_EQ(readAll(*r), Expected(s, p, length));
  }
  // Seeking back to 0 must reproduce the first read exactly, start trimming included.
  ASSERT_TRUE(r->SetPosition(0).ok());
  EXPECT_EQ(readAll(*r), fresh);
  std::vector<float> out(100);
  // At or past the length, SetPosition moves to the last packet, so the next Read gives 0 floats
  // and EOF, even for the largest int64.
  for (int64_t p : {length, length + 10, std::numeric_limits<int64_t>::max()}) {
    ASSERT_TRUE(r->SetPosition(p).ok());
    const ReadCount c = r->Read(out);
    EXPECT_EQ(c.n, 0u);
    EXPECT_TRUE(!c.err.ok() && IsEOF(c.err.error()));
  }
}

TEST(Reader, TrimsToTheGranulePositions) {
  const Stream s = testing::Split(bytesOf(kStereo48001));
  const Stream small = testing::Split(bytesOf(kStereo22k));
  const size_t last = s.ends.size() - 1;
  const int64_t end = s.ends[last];
  // The stream's granule positions moved by `shift`, the last one by `endShift` more.
  auto moved = [](const Stream& stream, int64_t shift, int64_t endShift) {
    std::vector<int64_t> g = stream.ends;
    for (int64_t& v : g) v += shift;
    g.back() += endShift;
    return g;
  };
  std::vector<int64_t> endBeforeLastPacket = s.ends;
  // Ends 10 frames before the last packet's first frame. endStream drops that packet's whole
  // output (the count cannot go below 0), so delivery stops at ends[last - 1] while Length reports
  // the granule 10 frames earlier.
  endBeforeLastPacket[last] = s.ends[last - 1] - 10;
  // The page that ends the stream records no position (-1).
  std::vector<int64_t> noEndPosition = moved(s, 0, -100);
  // The -100 on the last page is overwritten, and -1 keeps the packets' full output. The stream
  // runs to end, and Length becomes the position reached.
  noEndPosition[last] = -1;
  // The first page puts the start beyond anything the stream holds, so the
  // last page's position lies before the start of the last packet's output.
  std::vector<int64_t> startPastTheEnd = s.ends;
  // startStream saturates this granule minus the frames decoded, leaving the position near the
  // int64 maximum. At the last page the whole last packet then lies past the granule and none of
  // it is delivered.
  startPastTheEnd[10] = std::numeric_limits<int64_t>::max();
  struct trimCase {
    const char* name;
    const Stream& stream;
    std::vector<int64_t> granules;
    // Packet indexes after which Mux ends a page: {1} puts two audio packets on the first page,
    // {5} puts six.
    std::set<size_t> pageEnds;
    int64_t from, to;  // expected frames of the decoded output
    int64_t length;
  };
  // With every granule lowered by 30, the first page claims a start 30 frames into its output, so
  // delivery begins at frame 30 and Length is end - 30. Raised by 100000, the start lies after
  // frame 0, skipTo never skips backward, and only the end is cut.
  const std::vector<trimCase> cases = {
      {"end cut", s, moved(s, 0, -100), {}, 0, end - 100, end - 100},
      {"last packet cut away", s, endBeforeLastPacket, {}, 0, s.ends[last - 1], s.ends[last - 1] - 10},
      // The first page's granule position says the stream begins 30 frames
      // into the output of the packets that end on it.
      {"start cut, two packets on the first page", s, moved(s, -30, 0), {1}, 30, end, end - 30},
      {"start cut, six packets on the first page", s, moved(s, -30, 0), {5}, 30, end, end - 30},
      {"start cut past the page's last packet", s, moved(s, -1500, 0), {5}, 1500, end, end - 1500},
      {"start and end cut", s, moved(s, -30, -100), {5}, 30, end - 100, end - 130},
      // A stream that begins at frame 100000: only its end is cut.
      {"late start, end cut", s, moved(s, 100000, -100), {5}, 0, end - 100, end + 100000 - 100},
      {"end without a position", s, noEndPosition, {10, 20}, 0, end, end},
      {"start past the end", s, startPastTheEnd, {10, 20}, 0, s.ends[last - 1], end},
      // On a page that is also the last, the granule position is the end.
      {"one page, end cut", small, moved(small, -30, 0), {}, 0, small.ends.back() - 30, small.ends.back() - 30},
  };
  for (const trimCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bytes = testing::Mux(c.stream, c.granules, c.pageEnds);
    util::MemoryReader stream(bytes);
    auto r = open(stream);
    ASSERT_TRUE(r);
    const std::vector<float> expected = Expected(c.stream, c.from, c.to);
    EXPECT_EQ(readAll(*r), expected);
    EXPECT_EQ(r->Length(), c.length);
    // Rewinding must reproduce the trimmed output, not the untrimmed decode.
    ASSERT_TRUE(r->SetPosition(0).ok());
    EXPECT_EQ(readAll(*r), expected) << "rewound";
  }
}

// Whatever follows the page that ends the stream is not played: another
// stream chained after it, or bytes that are no Ogg page at all. Asked, the
// reader tells whether further streams follow.
TEST(Reader, EndsWithTheLastPage) {
  const auto bytes = bytesOf(kStereo22k);
  const Stream s = testing::Split(bytes);
  const auto other = bytesOf(kMono1000);
  const std::vector<uint8_t> garbage(5000, 0x55);
  // StreamsFollow is true only when a complete chained stream follows. It is false after garbage
  // and after a page cut to 40 bytes.
  const struct {
    const char* name;
    std::vector<uint8_t> after;
    bool streamsFollow;
  } cases[] = {
      {"nothing", {}, false},
      {"the same stream again", bytes, true},
      {"another stream", other, true},
      {"bytes that are no page", garbage, false},
      {"a page cut short", {other.begin(), other.begin() + 40}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> followed = bytes;
    followed.insert(followed.end(), c.after.begin(), c.after.end());
    util::MemoryReader stream(followed);
    auto r = open(stream);
    ASSERT_TRUE(r);
    // Expected stops at the first stream's own last granule, whatever bytes follow.
    EXPECT_EQ(readAll(*r), Expected(s, 0, testing::LastGranule(bytes)));
    EXPECT_EQ(r->StreamsFollow(), c.streamsFollow);
    EXPECT_TRUE(IsEOF(r->Read(std::span<float>()).err.error())) << "the end stays the end";
  }
}

TEST(Reader, RefusesStreamsItCannotRead) {
  const Stream s = testing::Split(bytesOf(kStereo10));
  const auto bytes = testing::Mux(s, s.ends, {});
  // Everything before the second page: the identification header alone.
  static constexpr char kPattern[] = "OggS";
  // Searching from the second byte passes over the first page's own capture pattern, so `second`
  // marks where the second page starts.
  const auto second = std::search(bytes.begin() + 1, bytes.end(), kPattern, kPattern + 4);
  const std::vector<uint8_t> onlyFirstPage(bytes.begin(), second);
  Stream comments = s;
  // The comment header takes the place of the identification header. The header reads succeed but
  // leave the channel count unset, and init refuses the stream.
  comments.packets = {s.packets[1], s.packets[1], s.packets[1], s.packets[3]};
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string error;
  } cases[] = {
      {"empty", {}, "unexpected EOF"},
      {"one header", onlyFirstPage, "unexpected EOF"},
      {"no identification header", testing::Mux(comments, {0}, {}), "oggvorbis: invalid channel count"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    util::MemoryReader stream(c.bytes);
    auto r = Reader::NewReader(stream);
    ASSERT_FALSE(r.ok());
    // Both the empty input and the single page give unexpected EOF, because readHeaders maps EOF
    // among the three header packets to kUnexpectedEOF.
    EXPECT_EQ(r.error().message, c.error);
  }
}

// Without seeking, init never asks for the last position, so Length stays 0 and SetPosition is
// refused, while reading still works.
TEST(Reader, WithoutSeekingHasNoLength) {
  const auto bytes = bytesOf(kMono1000);
  util::MemoryReader stream(bytes);
  auto r = Reader::NewReader(stream, false);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ((*r)->Length(), 0);
  const auto seek = (*r)->SetPosition(0);
  ASSERT_FALSE(seek.ok());
  EXPECT_EQ(seek.error().message, "oggvorbis: reader is not seekable");
  EXPECT_FALSE(readAll(**r).empty());
}

TEST(OVFile, SampleConversion) {
  // For example, 0.99999 scales to about 32767.7 and meets the upper limit. 1e-5 scales to about
  // 0.33 and truncates to 0.
  const struct {
    float in;
    int16_t out;
  } cases[] = {
      {0.0f, 0},
      {1.0f, 32767},
      {-1.0f, -32768},
      {0.5f, 16384},
      {-0.5f, -16384},
      {0.99999f, 32767},
      {1.5f, 32767},
      {-2.0f, -32768},
      {1e-5f, 0},
      {-1e-5f, 0},
      {0.000031f, 1},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 32767},
      {-std::numeric_limits<float>::infinity(), -32768},
  };
  for (const auto& c : cases) EXPECT_EQ(SampleToInt16(c.in), c.out) << c.in;
}

std::vector<int16_t> asInt16(std::span<const uint8_t> bytes) {
  std::vector<int16_t> out;
  // Rebuilds each value low byte first, as Read writes them. A trailing odd byte is ignored.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) out.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
  return out;
}

TEST(OVFile, ReadsSixteenBitSamplesAndLogsTheEnd) {
  const std::string path = testing::MakeOgg(kMono1000.name, kMono1000.soxArgs, kMono1000.rate, kMono1000.channels);
  const Stream s = testing::Split(testing::ReadBytes(path));
  auto ov = Open(path);
  ASSERT_TRUE(ov.ok()) << ov.error().message;
  const StreamInfo info = Info(*ov);
  EXPECT_EQ(info.Version, 1);
  EXPECT_EQ(info.Channels, 1);
  EXPECT_EQ(info.SampleRate, 48000);
  vorbis::Decoder dec;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(dec.ReadHeader(s.packets[i]).ok());
  EXPECT_EQ(info.MaxBitrate, dec.Bitrate.Maximum);
  EXPECT_EQ(info.NominalBitrate, dec.Bitrate.Nominal);
  EXPECT_EQ(info.MinBitrate, dec.Bitrate.Minimum);
  // mono_1000 holds 1000 frames, and PcmTotal reports the last page's granule.
  EXPECT_EQ(PcmTotal(*ov), 1000);

  // An odd length never writes its last byte.
  std::vector<uint8_t> out(32769, 0xAB);
  std::vector<int16_t> got;
  ::testing::internal::CaptureStderr();
  // Each call asks for 32769 / 2 = 16384 samples, at most 32768 bytes, so the 0xAB at index 32768
  // must survive. The loop stops at the first read of 0 bytes, which Read returns without an
  // error.
  for (int i = 0; i < 100; ++i) {
    const ReadCount c = Read(*ov, out);
    ASSERT_TRUE(c.err.ok()) << c.err.error().message;
    ASSERT_LE(c.n, 32768u);
    EXPECT_EQ(out.back(), 0xAB);
    if (c.n == 0) break;
    const auto piece = asInt16(std::span(out).first(c.n));
    got.insert(got.end(), piece.begin(), piece.end());
  }
  const std::string logged = ::testing::internal::GetCapturedStderr();
  std::vector<int16_t> want;
  for (float v : Expected(s, 0, 1000)) want.push_back(SampleToInt16(v));
  EXPECT_EQ(got, want);
  // Each end of the stream met is one line; the last read found nothing.
  const std::regex lines(R"((\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} ov\.Read\(\): n = \d+, err = EOF\n)+)");
  EXPECT_TRUE(std::regex_match(logged, lines)) << logged;
  EXPECT_TRUE(logged.ends_with(" ov.Read(): n = 0, err = EOF\n")) << logged;

  // After seeking to frame 500 of 1000, one read of up to 16384 samples must return all 500
  // remaining samples.
  ASSERT_TRUE(PcmSeek(*ov, 500).ok());
  const ReadCount c = Read(*ov, out);
  ASSERT_TRUE(c.err.ok());
  EXPECT_EQ(asInt16(std::span(out).first(c.n)), std::vector<int16_t>(want.begin() + 500, want.end()));
  EXPECT_TRUE(Clear(*ov).ok());
}

TEST(OVFile, OpenErrorsNameTheirStep) {
  const auto bytes = bytesOf(kStereo10);
  const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  // One entry is the stereo fixture and one is a five-byte text, so the store covers both a valid
  // file and a file too short to hold a page.
  const embed::Store store({{"music.ogg", bytes}, {"text.txt", text}});
  EXPECT_TRUE(OpenEmbedded("music.ogg", store).ok());
  const std::string textPath = vorbis::testing::ScratchDir() + "/text.txt";
  std::ofstream(textPath) << "This is a text file, not a sound file.\n";
  // Each message wraps the failing step's error as "Error:<message> from <step>". The longer text
  // on disk fails in NewReader at the capture pattern, while the five-byte store entry runs out
  // first and gives unexpected EOF.
  const struct {
    util::Result<OVFile> got;
    std::string error;
  } cases[] = {
      {Open("/no/such/file.ogg"), "Error:open /no/such/file.ogg: No such file or directory from Open"},
      {Open(textPath), "Error:ogg: missing capture pattern from NewReader"},
      {OpenEmbedded("missing.ogg", store), "Error:open missing.ogg: file does not exist from OpenEmbedded"},
      {OpenEmbedded("text.txt", store), "Error:unexpected EOF from NewReader"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.got.ok());
    EXPECT_EQ(c.got.error().message, c.error);
  }
}

}  // namespace
}  // namespace oggvorbis
