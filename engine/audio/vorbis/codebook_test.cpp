#include <gtest/gtest.h>

#include <random>

#include "audio/vorbis/codebook.h"
#include "audio/vorbis/residue.h"
#include "audio/vorbis/testing/bitwriter.h"

namespace vorbis {
namespace {

using testing::BitWriter;

TEST(BitReaderTest, ReadsLeastSignificantBitFirst) {
  const uint8_t bytes[] = {0xB5, 0x01, 0xFF};
  bitReader r(bytes);
  EXPECT_EQ(r.Read8(3), 5u);
  EXPECT_EQ(r.Read8(3), 6u);
  EXPECT_EQ(r.Read8(3), 0b110u);  // bits 6, 7 of 0xB5 and bit 0 of 0x01
  EXPECT_EQ(r.read(0), 0u);
  EXPECT_EQ(r.Read16(15), 0xFF00u >> 1);
  EXPECT_FALSE(r.eof);
}

TEST(BitReaderTest, ReadPastTheEndYieldsZeroAndStaysThere) {
  const uint8_t bytes[] = {0xFF, 0xAB};
  bitReader r(bytes);
  EXPECT_EQ(r.Read8(8), 0xFFu);
  EXPECT_EQ(r.Read16(16), 0u);
  EXPECT_TRUE(r.eof);
  EXPECT_EQ(r.BitPosition(), 16u);
  EXPECT_EQ(r.Read8(1), 0u);
}

TEST(BitReaderTest, WideReadsAcrossBytes) {
  const uint8_t bytes[] = {0xF8, 0xFF, 0xFF, 0xFF, 0x07, 0x55, 0x55, 0x55, 0x55, 0x55};
  bitReader r(bytes);
  r.Read8(3);
  EXPECT_EQ(r.Read32(32), 0xFFFFFFFFu);
  EXPECT_EQ(r.Read32(40), 0xAAAAAAA0u);  // the low 32 of 40 bits
  EXPECT_EQ(r.BitsLeft(), 5u);
}

TEST(CodebookMathTest, Tables) {
  EXPECT_EQ(ilog(0), 0);
  EXPECT_EQ(ilog(-3), 0);
  EXPECT_EQ(ilog(1), 1);
  EXPECT_EQ(ilog(7), 3);
  EXPECT_EQ(ilog(8), 4);
  const struct {
    int entries;
    uint32_t dimensions;
    int expected;
  } lookups[] = {{81, 4, 3}, {80, 4, 2}, {1, 1, 1}, {16777215, 1, 16777215}, {65536, 2, 256},
                 {65535, 2, 255}, {4096, 3, 16}, {4095, 3, 15}, {5, 200, 1}};
  for (const auto& c : lookups) EXPECT_EQ(lookup1Values(c.entries, c.dimensions), c.expected) << c.entries;
  EXPECT_EQ(float32Unpack(788u << 21 | 1), 1.0f);
  EXPECT_EQ(float32Unpack(0x80000000u | 788u << 21 | 1), -1.0f);
  EXPECT_EQ(float32Unpack(788u << 21), 0.0f);
  EXPECT_EQ(float32Unpack(770u << 21 | 0x100000), 0.5f * 0x100000 / 131072);
}

constexpr uint32_t kSync = 0x564342;

// A codebook header with the given lengths (0: unused, written sparse).
std::vector<uint8_t> BookHeader(uint32_t dimensions, const std::vector<int>& lengths, int lookupType = 0,
                                uint32_t sync = kSync) {
  BitWriter w;
  w.Put(sync, 24).Put(dimensions, 16).Put(lengths.size(), 24);
  const bool sparse = std::count(lengths.begin(), lengths.end(), 0) > 0;
  w.Put(0, 1).Put(sparse, 1);
  for (int length : lengths) {
    if (sparse) w.Put(length != 0, 1);
    if (length != 0) w.Put(length - 1, 5);
  }
  w.Put(lookupType, 4);
  return w.Data();
}

// Reads bits given as text ("0110"), first character first.
std::vector<uint8_t> Bits(const std::string& text) {
  BitWriter w;
  for (char c : text) w.Put(c == '1', 1);
  return w.Data();
}

codebook ReadBook(const std::vector<uint8_t>& header) {
  codebook book;
  size_t budget = 1 << 20;
  bitReader r(header);
  EXPECT_TRUE(book.ReadFrom(r, budget).ok());
  return book;
}

// The Vorbis I codeword assignment, written independently: each entry in
// order takes the smallest free codeword of its length (as text, first bit
// first; empty for an unused entry).
std::vector<std::string> Codewords(const std::vector<int>& lengths) {
  struct word {
    uint64_t code;
    int length;
  };
  std::vector<word> taken;
  std::vector<std::string> words(lengths.size());
  for (size_t e = 0; e < lengths.size(); ++e) {
    const int length = lengths[e];
    if (length == 0) continue;
    uint64_t code = 0;
    for (bool clash = true; clash && code < (uint64_t{1} << length);) {
      clash = false;
      for (const word& t : taken) {
        const int common = std::min(length, t.length);
        if ((code >> (length - common)) != (t.code >> (t.length - common))) continue;
        clash = true;
        // Skip past the taken codeword's subtree, or to the next candidate.
        code = t.length <= length ? ((t.code + 1) << (length - t.length)) : code + 1;
        break;
      }
    }
    if (code >= (uint64_t{1} << length)) continue;
    taken.push_back({code, length});
    for (int b = length - 1; b >= 0; --b) words[e] += ((code >> b) & 1) ? '1' : '0';
  }
  return words;
}

TEST(CodebookTest, CodewordsFollowTheVorbisAssignment) {
  std::vector<std::vector<int>> cases = {{1, 2, 3, 3}, {3, 1, 3, 2}, {2, 2, 2, 2}, {0, 2, 0, 1, 2}};
  // Random complete codes, built by splitting leaves, with long codewords
  // that pass the first-level table.
  std::mt19937 random(3);
  for (int c = 0; c < 20; ++c) {
    std::vector<int> lengths = {1, 1};
    const int target = 2 + static_cast<int>(random() % 200);
    while (static_cast<int>(lengths.size()) < target) {
      const size_t split = random() % lengths.size();
      if (lengths[split] >= 16) continue;
      lengths[split] += 1;
      lengths.insert(lengths.begin() + static_cast<long>(random() % (lengths.size() + 1)), lengths[split]);
    }
    cases.push_back(lengths);
  }
  for (const auto& lengths : cases) {
    const codebook book = ReadBook(BookHeader(1, lengths));
    const auto words = Codewords(lengths);
    for (size_t e = 0; e < lengths.size(); ++e) {
      if (lengths[e] == 0) continue;
      const auto bits = Bits(words[e] + "1");
      bitReader r(bits);
      EXPECT_EQ(book.DecodeScalar(r), static_cast<int32_t>(e)) << words[e];
      EXPECT_EQ(r.BitPosition(), words[e].size());
    }
  }
}

TEST(CodebookTest, LoneEntryTakesOneBitOfEitherValue) {
  for (const std::vector<int>& lengths : {std::vector<int>{1}, std::vector<int>{0, 0, 5, 0}}) {
    const codebook book = ReadBook(BookHeader(1, lengths));
    const int32_t entry = static_cast<int32_t>(std::find_if(lengths.begin(), lengths.end(), [](int l) { return l; }) -
                                               lengths.begin());
    for (const char* bits : {"0", "1"}) {
      const auto data = Bits(bits);
      bitReader r(data);
      EXPECT_EQ(book.DecodeScalar(r), entry);
      EXPECT_EQ(r.BitPosition(), 1u);
    }
  }
}

TEST(CodebookTest, EmptySlotRestartsAndRunningOutFails) {
  // Lengths 1 and 2 leave the codeword 11 free: it restarts at the root.
  const codebook book = ReadBook(BookHeader(1, {1, 2, 0}));
  const auto restart = Bits("11101111");
  bitReader r(restart);
  EXPECT_EQ(book.DecodeScalar(r), 1);  // 11 restarts, then 10
  EXPECT_EQ(book.DecodeScalar(r), huffmanCode::kNoEntry);  // 11, 11, then nothing
  EXPECT_TRUE(r.eof);
  // A book whose every entry is unused decodes nothing, and ends.
  const codebook none = ReadBook(BookHeader(1, {0, 0, 0}));
  const std::vector<uint8_t> ones(64, 0xFF);
  bitReader all(ones);
  EXPECT_EQ(none.DecodeScalar(all), huffmanCode::kNoEntry);
}

// A run of codewords read in one go (the next bits kept in a register,
// refilled as they run low) gives what one lookup after another gives, also
// for codewords longer than the first-level table and a run cut short.
TEST(CodebookTest, RunsOfCodewordsMatchSingleLookups) {
  const std::vector<int> lengths = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 13};
  const codebook book = ReadBook(BookHeader(1, lengths));
  const auto words = Codewords(lengths);
  std::mt19937 random(3);
  std::vector<int32_t> sequence(400);
  for (int32_t& e : sequence) e = static_cast<int32_t>(random() % lengths.size());
  sequence.back() = 13;  // 13 bits: a byte boundary falls inside it
  std::string text;
  for (int32_t e : sequence) text += words[static_cast<size_t>(e)];
  const size_t cut = (text.size() - 1) / 8 * 8;
  for (const size_t size : {text.size(), cut}) {
    const bool whole = size == text.size();
    const auto data = Bits(text.substr(0, size));
    const auto count = static_cast<uint32_t>(sequence.size());
    bitReader run(data), single(data);
    std::vector<int32_t> each, one;
    EXPECT_EQ(book.entries.LookupEach(run, count, [&](int32_t e) { each.push_back(e); }), whole);
    for (int32_t e; one.size() < count && (e = book.DecodeScalar(single)) >= 0;) one.push_back(e);
    const std::vector<int32_t> expected(sequence.begin(), whole ? sequence.end() : sequence.end() - 1);
    EXPECT_EQ(each, expected) << size;
    EXPECT_EQ(one, expected) << size;
    EXPECT_EQ(run.BitPosition(), size);
    EXPECT_EQ(single.BitPosition(), size);
    EXPECT_EQ(run.eof, !whole);
  }
}

TEST(SmallDivisorTest, QuotientsOfEntryNumbers) {
  for (uint32_t d = 1; d <= 64; ++d) {
    const smallDivisor divisor(d);
    for (uint32_t low = 0; low < 1u << 16; ++low) {
      for (const uint32_t x : {low, (1u << 24) - 1 - low}) ASSERT_EQ(divisor.Divide(x), x / d) << x << " / " << d;
    }
  }
}

TEST(CodebookTest, VectorLookupTypes) {
  const struct {
    int type;
    bool sequence;
    std::vector<uint32_t> multiplicands;
    std::vector<float> values;  // 4 entries x 2
  } cases[] = {
      {1, false, {0, 1}, {-1, -1, 0, -1, -1, 0, 0, 0}},
      {1, true, {0, 1}, {-1, -2, 0, -1, -1, -1, 0, 0}},
      {2, false, {0, 1, 1, 1, 1, 0, 0, 0}, {-1, 0, 0, 0, 0, -1, -1, -1}},
      {2, true, {0, 1, 1, 1, 1, 0, 0, 0}, {-1, -1, 0, 0, 0, -1, -1, -2}},
  };
  for (const auto& c : cases) {
    BitWriter w;
    w.Put(0x564342, 24).Put(2, 16).Put(4, 24).Put(0, 1).Put(0, 1);
    for (int e = 0; e < 4; ++e) w.Put(1, 5);
    w.Put(c.type, 4).Put(0x80000000u | 788u << 21 | 1, 32).Put(788u << 21 | 1, 32).Put(0, 4).Put(c.sequence, 1);
    for (uint32_t m : c.multiplicands) w.Put(m, 1);
    const codebook book = ReadBook(w.Data());
    EXPECT_EQ(book.values, c.values) << c.type << c.sequence;
  }
}

// An ordered codebook header: runs of entries at the lengths first,
// first + 1, ..., each run's size in the bits that the entries left need.
std::vector<uint8_t> OrderedBook(uint32_t dimensions, uint32_t count, int first, const std::vector<uint32_t>& runs) {
  BitWriter w;
  w.Put(kSync, 24).Put(dimensions, 16).Put(count, 24).Put(1, 1).Put(first - 1, 5);
  uint32_t entry = 0;
  for (uint32_t run : runs) {
    w.Put(run, static_cast<unsigned>(ilog(count - entry)));
    entry += run;
  }
  w.Put(0, 4);
  return w.Data();
}

// A one-entry book of the lookup type whose fields end at byte 18, then
// dataBits bits of multiplicands where the packet ends.
std::vector<uint8_t> VectorBook(int lookupType, uint32_t dimensions, unsigned valueBits, unsigned dataBits) {
  BitWriter w;
  w.Put(kSync, 24).Put(dimensions, 16).Put(1, 24).Put(0, 2).Put(0, 5);
  w.Put(lookupType, 4).Put(0, 32).Put(788u << 21 | 1, 32).Put(valueBits - 1, 4).Put(0, 1);
  w.Put(0, dataBits);
  return w.Data();
}

// Unordered lengths 2, 2, 3, 3, 3, 3 for count entries, ending at byte 12
// with the lengths: the lookup type reads past the end as 0.
std::vector<uint8_t> SixLengths(uint32_t count) {
  BitWriter w;
  w.Put(kSync, 24).Put(1, 16).Put(count, 24).Put(0, 2);
  for (int length : {2, 2, 3, 3, 3, 3}) w.Put(length - 1, 5);
  return w.Data();
}

// Sparse flags for count entries, all unused, ending at byte 12 with 30 flags.
std::vector<uint8_t> ThirtyUnused(uint32_t count) {
  BitWriter w;
  w.Put(kSync, 24).Put(1, 16).Put(count, 24).Put(0, 1).Put(1, 1).Put(0, 30);
  return w.Data();
}

// Each bound at both sides: the sync pattern; at least one entry; entry
// numbers and vector offsets within 24 bits; ordered runs within the
// count and codewords of at most 32 bits; the lengths and the
// multiplicands within the packet; a tree that fits its node pairs; lookup
// types 0 to 2.
TEST(CodebookTest, HeaderFields) {
  BitWriter wide;  // entries x dimensions beyond 24 bits
  wide.Put(kSync, 24).Put(512, 16).Put(1 << 16, 24);
  BitWriter huge;  // 16 M unordered entries in a few bytes
  huge.Put(kSync, 24).Put(1, 16).Put((1 << 24) - 1, 24).Put(0, 2);
  std::vector<uint32_t> upTo32(31, 1), upTo33(32, 1);  // one entry at each length from 1, two at the last
  upTo32.push_back(2);
  upTo33.push_back(2);
  const struct {
    const char* name;
    std::vector<uint8_t> header;
    bool valid;
  } cases[] = {
      {"sync", BookHeader(1, {1, 1}), true},
      {"sync one above", BookHeader(1, {1, 1}, 0, kSync + 1), false},
      {"wrong sync", {0x42, 0x43, 0x57}, false},
      {"no entries", BookHeader(1, {}), false},
      {"one entry", BookHeader(1, {1}), true},
      {"24 bits by the entries", OrderedBook(65535, 255, 7, {1, 254}), true},
      {"25 bits by the entries", OrderedBook(65535, 256, 8, {256}), false},
      {"24 bits by the dimensions", OrderedBook(32767, 256, 8, {256}), true},
      {"25 bits by the dimensions", OrderedBook(32768, 256, 8, {256}), false},
      {"wide", wide.Data(), false},
      {"huge", huge.Data(), false},
      {"ordered runs up to the count", OrderedBook(1, 3, 1, {1, 2}), true},
      {"ordered runs past the count", OrderedBook(1, 3, 1, {1, 3}), false},
      {"ordered lengths up to 32", OrderedBook(1, 33, 1, upTo32), true},
      {"ordered lengths up to 33", OrderedBook(1, 34, 1, upTo33), false},
      {"lengths up to the end", SixLengths(6), true},
      {"lengths past the end", SixLengths(7), false},
      {"sparse flags up to the end", ThirtyUnused(30), true},
      {"sparse flags past the end", ThirtyUnused(31), false},
      {"tree with room", BookHeader(1, {1, 2, 0}), true},
      {"tree without room", BookHeader(1, {1, 2}), false},
      {"tree far without room", BookHeader(1, {1, 3}), false},
      {"lookup type 2 up to the end", VectorBook(2, 8, 1, 8), true},
      {"lookup type 2 past the end", VectorBook(2, 9, 1, 8), false},
      {"lookup type 1 up to the end", VectorBook(1, 8, 8, 8), true},
      {"lookup type 1 past the end", VectorBook(1, 8, 9, 8), false},
      {"16 value bits", VectorBook(2, 1, 16, 16), true},
      {"no dimensions", VectorBook(1, 0, 1, 0), true},
      {"lookup type 3", VectorBook(3, 8, 1, 8), false},
  };
  for (const auto& c : cases) {
    codebook book;
    size_t budget = 1 << 20;
    bitReader r(c.header);
    const auto status = book.ReadFrom(r, budget);
    EXPECT_EQ(status.ok() ? "" : status.error().message, c.valid ? "" : "vorbis: decoding error") << c.name;
  }
}

}  // namespace
}  // namespace vorbis
