/*
 * Builds Vorbis header and audio packets bit by bit with BitWriter for decoder tests. SetupHeader
 * writes a fixed set of codebooks, three floors and three residues around the caller's mappings.
 * SetupFields lets a test change single fields such as types, ranges, books, the mode count or the
 * framing bit. Identification and Comments make the other two headers. AudioPackets writes packet
 * headers whose mode numbers and window flags follow the modes SetupHeader defines, followed by
 * random bytes.
 */
#include "audio/vorbis/testing/handmade.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace vorbis::testing {
namespace {

// The number of multiplicands must match the lookup type. Type 1 needs the largest v whose
// dimensions-th power does not exceed the entry count (3 for 9 entries of dimension 2). Type 2
// needs entries times dimensions (32 for 8 entries of dimension 4).
struct Book {
  uint32_t dimensions;
  std::vector<int> lengths;  // 0: unused (the book is then written sparse)
  int lookupType = 0;
  float minimum = 0, step = 1;
  unsigned valueBits = 4;
  bool sequence = false;
  std::vector<uint32_t> multiplicands = {};
};

// The Vorbis float format for exactly representable test values.
uint32_t PackFloat(float value) {
  if (value == 0) return 0;
  int exponent;
  const double mantissa = std::frexp(std::fabs(double{value}), &exponent);  // in [0.5, 1)
  // Keeps 21 mantissa bits and biases the exponent by 788, so the value is m times 2 to the (e -
  // 788). For example, 1.0 gives m = 2^20 and e = 768, and 0.125 gives e = 765.
  const auto m = static_cast<uint32_t>(std::ldexp(mantissa, 21));
  const uint32_t e = static_cast<uint32_t>(exponent - 21 + 788);
  return (value < 0 ? 0x80000000u : 0) | e << 21 | m;
}

void WriteBook(BitWriter& w, const Book& b) {
  // Writes the 24-bit codebook sync value, 16-bit dimensions and a 24-bit entry count. Then come
  // the ordered flag, always 0 here, and the sparse flag; lengths go in 5 bits as length - 1.
  w.Put(0x564342, 24).Put(b.dimensions, 16).Put(b.lengths.size(), 24);
  const bool sparse = std::count(b.lengths.begin(), b.lengths.end(), 0) > 0;
  w.Put(0, 1).Put(sparse, 1);
  for (int length : b.lengths) {
    if (sparse) w.Put(length != 0, 1);
    if (length != 0) w.Put(length - 1, 5);
  }
  w.Put(b.lookupType, 4);
  if (b.lookupType == 0) return;
  w.Put(PackFloat(b.minimum), 32).Put(PackFloat(b.step), 32).Put(b.valueBits - 1, 4).Put(b.sequence, 1);
  for (uint32_t m : b.multiplicands) w.Put(m, b.valueBits);
}

// Expands (count, length) runs: {{7, 3}, {2, 4}} gives seven 3s and two 4s.
std::vector<int> Lengths(std::initializer_list<std::pair<int, int>> runs) {
  std::vector<int> lengths;
  for (auto [count, length] : runs) lengths.insert(lengths.end(), count, length);
  return lengths;
}

// The codebooks shared by every hand-made setup.
std::vector<Book> Books() {
  std::mt19937 random(7);
  std::vector<uint32_t> type2(8 * 4);
  for (uint32_t& m : type2) m = random() % 16;
  std::vector<uint32_t> rising(8 * 2);
  for (uint32_t& m : rising) m = random() % 16;
  // Each length list with more than one entry fills its code tree exactly: seven 3-bit codes and
  // two 4-bit codes cover 7/8 + 1/8, and book 8's 3, 1, 2, 3 cover 1/8 + 1/2 + 1/4 + 1/8.
  // Multiplicands come from a fixed seed and stay below 16, so they fit in 4 value bits.
  return {
      {2, Lengths({{16, 4}})},                                           // 0: class words, 4 classes x 2
      {2, Lengths({{7, 3}, {2, 4}}), 1, -1, 1, 2, false, {0, 1, 2}},    // 1: lookup type 1
      {4, Lengths({{8, 3}}), 2, -1, 0.125f, 4, false, type2},           // 2: lookup type 2
      {2, {1}, 1, 0.5f, 1, 1, false, {1}},                              // 3: a single entry
      {1, Lengths({{128, 7}})},                                          // 4: floor 1 Y values
      {1, Lengths({{4, 2}})},                                            // 5: floor 1 master book
      {4, Lengths({{8, 3}}), 2, 0.25f, 0.0625f, 4, true, type2},        // 6: type 2, sequence
      {2, Lengths({{2, 1}, {0, 0}}), 0},                                 // 7: scalar
      {1, {0, 0, 3, 0, 1, 0, 2, 3}},                                      // 8: sparse
      {2, Lengths({{8, 3}}), 2, 0.1f, 0.0625f, 4, true, rising},        // 9: rising line spectral pairs
  };
}

// Class 0 codes three values with a master book and subclass books 4 and none, and class 1 codes
// two values with book 8. Each book is written as its number + 1, with 0 for none. Five X values
// follow, one per value the two partitions code.
void WriteFloor1(BitWriter& w, int type, int masterbook) {
  w.Put(type, 16).Put(2, 5).Put(0, 4).Put(1, 4);  // two partitions: class 0, class 1
  w.Put(3 - 1, 3).Put(1, 2).Put(masterbook, 8).Put(4 + 1, 8).Put(0, 8);  // class 0: 3 values
  w.Put(2 - 1, 3).Put(0, 2).Put(8 + 1, 8);                        // class 1: 2 values, book 8
  w.Put(2 - 1, 2).Put(8, 4);                                      // multiplier 2, X in 8 bits
  for (int x : {90, 30, 200, 12, 150}) w.Put(x, 8);
}

void WriteFloor0(BitWriter& w, int order, std::initializer_list<int> books) {
  // Fields in order: order (8 bits), rate (16), bark map size (16), amplitude bits (6), amplitude
  // offset (8), book count - 1 (4), then the books.
  w.Put(0, 16).Put(order, 8).Put(22050, 16).Put(48, 16).Put(6, 6).Put(40, 8).Put(books.size() - 1, 4);
  for (int b : books) w.Put(b, 8);
}

void WriteResidue(BitWriter& w, int type, int begin, int end, int classbook = 0, int class1Book = 1) {
  // Writes partitions of 16 values and 4 classifications, so class book 0's 16 entries are exactly
  // the 4 x 4 pairs of classes.
  w.Put(type, 16).Put(begin, 24).Put(end, 24).Put(16 - 1, 24).Put(4 - 1, 6).Put(classbook, 8);
  // Class 0 codes nothing; 1: pass 0; 2: passes 0 and 1; 3: passes 0 and 2.
  const int cascades[4] = {0, 1, 3, 5};
  for (int c : cascades) w.Put(c & 7, 3).Put(0, 1);
  const int books[4][3] = {{-1, -1, -1}, {class1Book, -1, -1}, {2, 3, -1}, {6, -1, 1}};
  for (int c = 0; c < 4; ++c) {
    for (int pass = 0; pass < 3; ++pass) {
      if (cascades[c] & (1 << pass)) w.Put(books[c][pass], 8);
    }
  }
}


void WriteMapping(BitWriter& w, const MappingSpec& m, int channelBits, const SetupFields& fields) {
  w.Put(fields.mappingType, 16).Put(m.submaps.size() > 1, 1);
  if (m.submaps.size() > 1) w.Put(m.submaps.size() - 1, 4);
  w.Put(!m.coupling.empty(), 1);
  if (!m.coupling.empty()) {
    w.Put(m.coupling.size() - 1, 8);
    for (auto [magnitude, angle] : m.coupling) w.Put(magnitude, channelBits).Put(angle, channelBits);
  }
  w.Put(fields.reservedBits, 2);
  if (m.submaps.size() > 1) {
    for (int mux : m.mux) w.Put(mux, 4);
  }
  for (auto [floor, residue] : m.submaps) w.Put(0, 8).Put(floor, 8).Put(residue, 8);
}

}  // namespace

Packet Identification(int channels, uint8_t blockExponents) {
  BitWriter w;
  // Version 0, channels and 44100 Hz, then bitrates of maximum 0, nominal 128000 and minimum 0.
  // blockExponents packs both block-size exponents into one byte before the framing bit.
  w.Header(1).Put(0, 32).Put(channels, 8).Put(44100, 32).Put(0, 32).Put(128000, 32).Put(0, 32);
  w.Put(blockExponents, 8).Put(1, 8);
  return w.Data();
}

Packet Comments() {
  BitWriter w;
  w.Header(3).Put(4, 32).Bytes("test").Put(0, 32).Put(1, 8);
  return w.Data();
}

// Floors: 0 floor 1, 1 floor 0 of even order, 2 floor 0 of odd order.
// Residues: 0 type 0, 1 type 1, 2 type 2. Modes alternate mappings.
Packet SetupHeader(const std::vector<MappingSpec>& mappings, int channelBits, const SetupFields& fields) {
  BitWriter w;
  w.Header(5);
  auto books = Books();
  // A dimension-0 book of lookup type 2 needs zero multiplicands, so the empty default suffices.
  if (fields.zeroDimensionBook) books.push_back({0, {1, 1}, 2});
  w.Put(books.size() - 1, 8);
  for (const Book& b : books) WriteBook(w, b);
  w.Put(0, 6).Put(fields.timeValue, 16);  // one time-domain placeholder
  w.Put(3 - 1, 6);
  WriteFloor1(w, fields.floorType, fields.floor1Masterbook);
  WriteFloor0(w, 4, {fields.floor0Book, 9});
  WriteFloor0(w, 3, {9});
  w.Put(3 - 1, 6);
  WriteResidue(w, fields.residueType, fields.residueBegin, fields.residueEnd, fields.residueClassbook,
               fields.residueBook);
  WriteResidue(w, 1, 16, 500);
  WriteResidue(w, 2, 0, 960);
  w.Put(mappings.size() - 1, 6);
  for (const MappingSpec& m : mappings) WriteMapping(w, m, channelBits, fields);
  const int other = 1 % static_cast<int>(mappings.size());
  // Each mode is (blockflag, mapping). Modes 1 and 2 are long, and mode 0 takes fields.modeMapping
  // unless it is negative. other is mapping 1 when there are two or more mappings, else mapping 0.
  const int modes[4][2] = {{0, fields.modeMapping < 0 ? 0 : fields.modeMapping}, {1, other}, {1, 0}, {0, other}};
  w.Put(fields.modeCount - 1, 6);
  for (int i = 0; i < fields.modeCount; ++i) {
    w.Put(modes[i][0], 1).Put(fields.windowType, 16).Put(fields.transformType, 16).Put(modes[i][1], 8);
  }
  w.Put(fields.framing, 1);
  return w.Data();
}

std::vector<int> RandomModes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<int> modes(count);
  for (int& m : modes) m = static_cast<int>(random() % 4);
  return modes;
}

std::vector<Packet> AudioPackets(const std::vector<int>& modes, size_t randomBytes, uint32_t seed) {
  std::mt19937 random(seed);
  // Modes 1 and 2 are the long ones in SetupHeader's table; a position past the last packet counts
  // as short.
  const auto isLong = [&](size_t i) { return i < modes.size() && (modes[i] == 1 || modes[i] == 2); };
  std::vector<Packet> packets;
  for (size_t i = 0; i < modes.size(); ++i) {
    BitWriter w;
    w.Put(0, 1).Put(static_cast<uint64_t>(modes[i]), 2);
    // Long blocks carry the previous- and next-window flags. For modes {1, 0, 2}, packets 0 and 2
    // both write 0, 0; for {1, 2}, packet 0 writes 0, 1 and packet 1 writes 1, 0.
    if (isLong(i)) w.Put(i > 0 && isLong(i - 1), 1).Put(isLong(i + 1), 1);
    for (size_t b = 0; b < randomBytes; ++b) w.Put(random() & 0xFF, 8);
    packets.push_back(w.Data());
  }
  return packets;
}

}  // namespace vorbis::testing
