/*
 * Tests the Decoder on hand-made packets from the testing helpers: dispatch on the header type,
 * each field of the identification, comment and setup headers at both sides of its bounds, and
 * then audio decoding. The audio tests cover frame counts, the output buffer check, bad and empty
 * packets, and Clear. Each case builds its own Decoder, because header state carries over between
 * calls. Ready feeds the three headers in the order identification, comments, setup, and
 * DecodeInto only works once a setup has been accepted.
 */
#include <gtest/gtest.h>

#include "audio/vorbis/testing/handmade.h"
#include "audio/vorbis/vorbis.h"

namespace vorbis {
namespace {

using namespace vorbis::testing;

// Maps success to an empty string, so a single EXPECT_EQ on strings covers both the valid and the
// refused cases.
std::string ErrorOf(const util::Status& status) { return status.ok() ? "" : status.error().message; }

// Lays out the packet type byte, then the six letters of the signature, then the body.
Packet WithHeader(uint8_t type, std::vector<uint8_t> body) {
  Packet p = {type, 'v', 'o', 'r', 'b', 'i', 's'};
  for (uint8_t b : body) p.push_back(b);
  return p;
}

// Between them, the expected messages separate three outcomes: an even type byte or a bad
// signature is an invalid header, an odd type outside the known ones is unknown, and a known type
// that comes out of order is a decoding error.
TEST(HeaderTest, DispatchOnThePacketType) {
  const struct {
    Packet packet;
    const char* error;
  } cases[] = {
      {WithHeader(2, {}), "vorbis: invalid header"},
      {WithHeader(7, {}), "vorbis: unknown header type"},
      {{1, 'v', 'o', 'r', 'b', 'i'}, "vorbis: invalid header"},
      {{1, 'v', 'o', 'r', 'b', 'i', 'z'}, "vorbis: invalid header"},
      {WithHeader(5, {}), "vorbis: decoding error"},  // a setup before the identification
  };
  for (const auto& c : cases) {
    Decoder d;
    EXPECT_EQ(ErrorOf(d.ReadHeader(c.packet)), c.error);
  }
  // Going by these two cases, IsHeader looks at the type byte and not the body.
  EXPECT_FALSE(IsHeader(WithHeader(4, {})));
  EXPECT_TRUE(IsHeader(WithHeader(3, {})));
}

// Each field at both sides of each of its bounds: the version, the channel
// count, the rate (which must also fit the int that SampleRate gives), the
// block sizes (64 to 8192, the short one not above the long) and the framing
// bit. Multi-byte fields are written little-endian from `offset` on.
TEST(HeaderTest, IdentificationFields) {
  // The block size byte 0xB8 holds the short size's exponent in its low nibble (2^8 = 256) and the
  // long size's exponent in its high nibble (2^11 = 2048); the same reading gives 0x85 as 32 and
  // 256.
  const Packet good = Identification(2, 0xB8);
  // The 7 type and signature bytes plus a 23-byte body.
  ASSERT_EQ(good.size(), 30u);
  // The body offsets are: version at 7 to 10 (so byte 10 alone set gives 2^24), channels at 11,
  // rate at 12 to 15, three bitrates at 16 to 27, block sizes at 28 and framing at 29. In the
  // framing cases only the low bit counts, since 0xFF passes and 0xFE fails.
  const struct {
    size_t offset;
    std::vector<uint8_t> value;
    bool valid;
  } cases[] = {
      {0, {1}, true},  // the packet as it is
      {7, {1}, false},
      {10, {1}, false},  // version 2^24
      {11, {0}, false},
      {11, {1}, true},
      {11, {255}, true},
      {12, {0, 0, 0, 0}, false},
      {12, {1, 0, 0, 0}, true},
      {12, {0xFF, 0xFF, 0xFF, 0x7F}, true},   // 2^31 - 1
      {12, {0x00, 0x00, 0x00, 0x80}, false},  // 2^31
      {12, {0xFF, 0xFF, 0xFF, 0xFF}, false},
      {28, {0x85}, false},  // block sizes 32, 256
      {28, {0x86}, true},  // 64, 256
      {28, {0x55}, false},  // 32, 32
      {28, {0x66}, true},  // 64, 64
      {28, {0xD8}, true},  // 256, 8192
      {28, {0xE8}, false},  // 256, 16384
      {28, {0xDD}, true},  // 8192, 8192
      {28, {0xEE}, false},  // 16384, 16384
      {28, {0x88}, true},  // 256, 256
      {28, {0x89}, false},  // 512, 256
      {29, {0}, false},
      {29, {1}, true},
      {29, {0xFE}, false},
      {29, {0xFF}, true},
  };
  for (const auto& c : cases) {
    Packet p = good;
    // Only the bytes of value are overwritten; the rest of the packet stays valid, so each case
    // tests a single field.
    std::copy(c.value.begin(), c.value.end(), p.begin() + static_cast<ptrdiff_t>(c.offset));
    Decoder d;
    EXPECT_EQ(ErrorOf(d.ReadHeader(p)), c.valid ? "" : "vorbis: decoding error")
        << c.offset << " " << ::testing::PrintToString(c.value);
    if (c.valid) {
      // A positive rate for 0x7FFFFFFF shows that the largest accepted rate still fits the int
      // that SampleRate returns.
      EXPECT_GT(d.SampleRate(), 0) << "the rate taken, as it is shown";
    }
  }
  Packet shortPacket = good;
  // Dropping the framing byte leaves the fields one byte short, which is refused.
  shortPacket.pop_back();
  Decoder d;
  EXPECT_EQ(ErrorOf(d.ReadHeader(shortPacket)), "vorbis: decoding error");

  Packet rates = good;
  // All three bitrates become 0xFFFFFFFF except byte 20, the low byte of the nominal one; this
  // shows each is read as an unsigned little-endian 32-bit value.
  for (size_t i = 16; i < 28; ++i) rates[i] = 0xFF;
  rates[20] = 0x34;
  // The same decoder that just refused the short packet still accepts a good one.
  ASSERT_TRUE(d.ReadHeader(rates).ok());
  EXPECT_EQ(d.Bitrate.Maximum, 4294967295u);
  EXPECT_EQ(d.Bitrate.Nominal, 0xFFFFFF34u);
  EXPECT_EQ(d.Bitrate.Minimum, 4294967295u);
  EXPECT_EQ(d.Channels(), 2);
  EXPECT_EQ(d.SampleRate(), 44100);
  // This equals 1024 frames, the most a block of 2048 yields (see the frame count test), times two
  // channels.
  EXPECT_EQ(d.BufferSize(), 2048u);
}

// Little-endian, matching the 32-bit length and count fields of the comment header.
std::vector<uint8_t> Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> bytes;
  for (const auto& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

TEST(HeaderTest, CommentHeader) {
  Decoder d;
  auto body = Le32(3);
  for (char c : std::string("abc")) body.push_back(uint8_t(c));
  auto count = Le32(2);
  body.insert(body.end(), count.begin(), count.end());
  // The empty comment checks that a zero length is kept as an empty string and not skipped.
  for (const char* comment : {"A=1", ""}) {
    auto length = Le32(uint32_t(strlen(comment)));
    body.insert(body.end(), length.begin(), length.end());
    body.insert(body.end(), comment, comment + strlen(comment));
  }
  ASSERT_TRUE(d.ReadHeader(WithHeader(3, body)).ok());
  EXPECT_EQ(d.CommentHeader.Vendor, "abc");
  EXPECT_EQ(d.CommentHeader.Comments, (std::vector<std::string>{"A=1", ""}));

  // Each length at both sides of the end of the packet.
  const struct {
    const char* name;
    std::vector<uint8_t> body;
    bool valid;
  } cases[] = {
      {"vendor past the end", Le32(100), false},
      {"a length that wraps a 32-bit offset", Le32(0xFFFFFFF8u), false},
      {"2^30 comments, 8 bytes left", {0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0}, false},
      {"comment past the end", {0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 'x'}, false},
      {"vendor length cut short", {0, 0, 0}, false},
      {"no comment count", Le32(0), false},
      {"comment count cut short", Cat({Le32(0), {0, 0, 0}}), false},
      {"vendor and comment up to the end", Cat({Le32(3), Text("abc"), Le32(1), Le32(2), Text("xy")}), true},
      {"comment one byte past the end", Cat({Le32(3), Text("abc"), Le32(1), Le32(3), Text("xy")}), false},
      {"as many comments as lengths fit", Cat({Le32(0), Le32(2), Le32(0), Le32(0)}), true},
      {"one comment more", Cat({Le32(0), Le32(3), Le32(0), Le32(0)}), false},
      {"comment length cut short", Cat({Le32(0), Le32(2), Le32(1), Text("x"), {0, 0, 0}}), false},
      {"framing byte after the comments", Cat({Le32(0), Le32(0), {1}}), true},
  };
  // In the boundary cases, a count is refused once the bytes left can't hold its 4-byte lengths:
  // with 2^30 comments, eight bytes hold only two lengths, so a count of 2 with two zero lengths
  // passes and a count of 3 fails. A trailing framing byte is accepted.
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf(d.ReadHeader(WithHeader(3, c.body))), c.valid ? "" : "vorbis: decoding error") << c.name;
  }
  // Eight zero bytes give an empty vendor and no comments, replacing the values from the earlier
  // accepted header.
  ASSERT_TRUE(d.ReadHeader(WithHeader(3, {0, 0, 0, 0, 0, 0, 0, 0})).ok());
  EXPECT_EQ(d.CommentHeader.Vendor, "");
  EXPECT_TRUE(d.CommentHeader.Comments.empty());
}

// Each spec is, in order, the mux, then the (floor, residue) submaps, then the coupling pairs.
// Mapping 0 uses two submaps and couples channels 0 and 1; mapping 1 has one submap (floor 0,
// residue 2) and no coupling.
const std::vector<MappingSpec> kStereo = {{{0, 1}, {{0, 0}, {0, 1}}, {{0, 1}}}, {{}, {{0, 2}}, {}}};

// Builds the long lists for the 256 coupling step and 16 submap cases.
std::vector<std::pair<int, int>> Pairs(size_t n, std::pair<int, int> pair) {
  return std::vector<std::pair<int, int>>(n, pair);
}

// Each field at both sides of each of its bounds: values that must be 0,
// types up to their largest, residue begin not above end, every codebook,
// floor, residue, submap and mapping number below its count (a codebook a
// residue names decodes vectors, its class book has dimensions), coupling
// channels distinct and below the channel count. A refused setup leaves the
// decoder unready; an accepted one decodes.
TEST(SetupTest, HeaderFields) {
  // The defaults let most cases set only the SetupFields that they change.
  const struct {
    const char* name;
    bool valid;
    SetupFields fields;
    std::vector<MappingSpec> mappings = kStereo;
    int channels = 2;
  } cases[] = {
      {"as written", true, {}},
      {"time value", false, {.timeValue = 1}},
      {"floor type", false, {.floorType = 2}},
      {"floor 1 master book past the count", false, {.floor1Masterbook = 10}},
      {"last floor 1 master book", true, {.floor1Masterbook = 9}},
      {"floor 0 book past the count", false, {.floor0Book = 10}},
      {"residue type", false, {.residueType = 3}},
      {"last residue type", true, {.residueType = 2}},
      {"residue begin at its end", true, {.residueBegin = 480, .residueEnd = 480}},
      {"residue begin past its end", false, {.residueBegin = 481, .residueEnd = 480}},
      {"largest residue end", true, {.residueEnd = (1 << 24) - 1}},
      {"last class book", true, {.residueClassbook = 9}},
      {"class book past the count", false, {.residueClassbook = 10}},
      {"class book of one dimension", true, {.residueClassbook = 4, .zeroDimensionBook = true}},
      {"class book of no dimensions", false, {.residueClassbook = 10, .zeroDimensionBook = true}},
      {"last residue book", true, {.residueBook = 9}},
      {"residue book past the count", false, {.residueBook = 10}},
      {"scalar residue book", false, {.residueBook = 7}},
      {"residue book of no dimensions", false, {.residueBook = 10, .zeroDimensionBook = true}},
      {"mapping type", false, {.mappingType = 1}},
      {"reserved bits", false, {.reservedBits = 1}},
      {"high reserved bit", false, {.reservedBits = 2}},
      {"window type", false, {.windowType = 1}},
      {"transform type", false, {.transformType = 1}},
      {"last mode mapping", true, {.modeMapping = 1}},
      {"mode mapping", false, {.modeMapping = 2}},
      {"framing", false, {.framing = 0}},
      {"coupling channel", false, {}, {{{}, {{0, 2}}, {{0, 3}}}}, 3},
      {"coupling angle channel", false, {}, {{{}, {{0, 2}}, {{3, 0}}}}, 3},
      {"last coupling channel", true, {}, {{{}, {{0, 2}}, {{2, 0}, {0, 2}}}}, 3},
      {"coupling onto itself", false, {}, {{{}, {{0, 2}}, {{1, 1}}}}},
      {"256 coupling steps", true, {}, {{{}, {{0, 2}}, Pairs(256, {1, 0})}}},
      {"last mux", true, {}, {{{1, 1}, {{0, 0}, {0, 1}}, {}}}},
      {"mux", false, {}, {{{0, 2}, {{0, 0}, {0, 1}}, {}}}},
      {"16 submaps", true, {}, {{{15, 0}, Pairs(16, {0, 2}), {}}}},
      {"last submap floor and residue", true, {}, {{{}, {{2, 2}}, {}}}},
      {"submap floor", false, {}, {{{}, {{3, 2}}, {}}}},
      {"submap residue", false, {}, {{{}, {{0, 3}}, {}}}},
      {"one mapping for every mode", true, {}, {{{}, {{0, 2}}, {}}}},
  };
  for (const auto& c : cases) {
    Decoder d;
    // Three channels are used where a coupling number of 2 or 3 must be tested against the channel
    // count.
    ASSERT_TRUE(d.ReadHeader(Identification(c.channels, 0xB8)).ok());
    EXPECT_EQ(ErrorOf(d.ReadHeader(SetupHeader(c.mappings, ilog(c.channels - 1), c.fields))),
              c.valid ? "" : "vorbis: decoding error")
        << c.name;
    // A refused setup leaves no headers read, so the decode below must fail with "missing headers"
    // and not decode from a partial setup.
    EXPECT_EQ(d.HeadersRead(), c.valid) << c.name;
    std::vector<float> out(4096);
    const auto decoded = d.DecodeInto(AudioPackets({1}, 10, 1)[0], out);
    EXPECT_EQ(decoded.ok() ? "" : decoded.error().message, c.valid ? "" : "vorbis: missing headers") << c.name;
  }
}

// A ready decoder for the hand-made stereo stream (blocks of 256 and 2048).
Decoder Ready(const std::vector<MappingSpec>& mappings = kStereo, const SetupFields& fields = {}) {
  Decoder d;
  EXPECT_TRUE(d.ReadHeader(Identification(2, 0xB8)).ok());
  EXPECT_TRUE(d.ReadHeader(Comments()).ok());
  // 1 = ilog(2 - 1), the coupling channel width for stereo.
  EXPECT_TRUE(d.ReadHeader(SetupHeader(mappings, 1, fields)).ok());
  return d;
}

std::vector<std::vector<float>> DecodeEach(Decoder& d, const std::vector<Packet>& packets) {
  // The returned span points into out, which the next packet overwrites, so each block is copied;
  // a failed packet is recorded as an empty block.
  std::vector<float> out(d.BufferSize());
  std::vector<std::vector<float>> blocks;
  for (const Packet& p : packets) {
    auto samples = d.DecodeInto(p, out);
    EXPECT_TRUE(samples.ok());
    blocks.emplace_back(samples.ok() ? std::vector<float>(samples->begin(), samples->end()) : std::vector<float>{});
  }
  return blocks;
}

// The first packet only primes and gives 0 frames. Long after long gives 2048 / 2 = 1024. With d =
// 2048 / 4 - 256 / 4 = 448, short after long gives 128 + 448 = 576, short after short gives 128,
// and long after short gives 1024 - 448 = 576.
TEST(DecodeTest, FrameCountsFollowTheBlockSizes) {
  Decoder d = Ready();
  // Long, long, short, short, long, short (modes 1 and 2 are long).
  const auto blocks = DecodeEach(d, AudioPackets({1, 2, 0, 3, 1, 0}, 0, 1));
  std::vector<size_t> frames;
  for (const auto& b : blocks) frames.push_back(b.size() / 2);
  EXPECT_EQ(frames, (std::vector<size_t>{0, 1024, 576, 128, 576, 576}));
}

TEST(DecodeTest, BufferAndHeaderChecks) {
  Decoder d = Ready();
  // One float short of BufferSize is refused before any decoding.
  std::vector<float> out(d.BufferSize() - 1);
  const auto packet = AudioPackets({1}, 100, 2)[0];
  auto result = d.DecodeInto(packet, out);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "vorbis: buffer too short");
  out.resize(d.BufferSize());
  Packet notAudio = packet;
  // Setting the low bit makes the first bit read 1, which decodePacket refuses as not being an
  // audio packet.
  notAudio[0] |= 1;
  result = d.DecodeInto(notAudio, out);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "vorbis: decoding error");
}

// Bad packets change nothing: the stream goes on as if they were absent.
TEST(DecodeTest, BadAndEmptyPacketsLeaveTheStateAlone) {
  SetupFields threeModes;
  // With three modes the mode number takes ilog(2) = 2 bits, so modeThree can write the
  // out-of-range mode 3 after its zero type bit.
  threeModes.modeCount = 3;
  const auto packets = AudioPackets({1, 2, 0, 2, 1}, 1500, 3);
  Decoder clean = Ready(kStereo, threeModes);
  const auto expected = DecodeEach(clean, packets);

  Decoder d = Ready(kStereo, threeModes);
  std::vector<float> out(d.BufferSize());
  BitWriter modeThree;
  modeThree.Put(0, 1).Put(3, 2).Put(0xFFFF, 16);
  for (size_t i = 0; i < packets.size(); ++i) {
    auto badMode = d.DecodeInto(modeThree.Data(), out);
    ASSERT_FALSE(badMode.ok());
    EXPECT_EQ(badMode.error().message, "vorbis: decoding error");
    // An empty packet decodes to no frames; decodePacket returns before reading anything.
    auto empty = d.DecodeInto({}, out);
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->empty());
    auto samples = d.DecodeInto(packets[i], out);
    ASSERT_TRUE(samples.ok());
    // Matching the clean decoder block for block shows that neither the bad packet nor the empty
    // one touched the overlap state.
    EXPECT_EQ(std::vector<float>(samples->begin(), samples->end()), expected[i]) << i;
  }
}

// After Clear the next packet only primes; a stale short-block mark from
// before must not leak into the block after it.
TEST(DecodeTest, ClearStartsAfresh) {
  // packets[0] is a short block whose state Clear must drop.
  const auto packets = AudioPackets({0, 1, 0}, 1500, 4);  // short, long, short
  Decoder fresh = Ready();
  const auto expected = DecodeEach(fresh, {packets[1], packets[2]});
  Decoder d = Ready();
  DecodeEach(d, {packets[0]});
  d.Clear();
  const auto blocks = DecodeEach(d, {packets[1], packets[2]});
  // After Clear, the long packet only primes, like a first packet.
  EXPECT_TRUE(blocks[0].empty());
  // The fresh decoder never saw the short block, so equal output shows that nothing from before
  // Clear reached the following short block.
  EXPECT_EQ(blocks, expected);
}

}  // namespace
}  // namespace vorbis
