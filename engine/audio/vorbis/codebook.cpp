/*
 * Reads one codebook from a setup header. It checks the sync field, reads the dimensions and entry
 * count, reads codeword lengths in ordered or plain/sparse form, and builds the Huffman code from
 * those lengths. For lookup types 1 and 2 it then unpacks every entry's vector into `values` once.
 * One budget, passed by reference, caps the cells that all books of a setup may allocate. ReadFrom
 * takes about four cells per entry before it reads lengths, and one per value and multiplicand
 * before it allocates them. Every malformed field ends in the same decoding error.
 */
#include "audio/vorbis/codebook.h"

#include <cmath>

namespace vorbis {
namespace {

constexpr uint32_t kSync = 0x564342;
constexpr unsigned kMaxCodewordLength = 32;

util::Error decodingError() { return util::Error{"vorbis: decoding error"}; }

// Takes n cells from the budget; false when it would run out.
bool spend(size_t& budget, size_t n) {
  if (n > budget) return false;
  budget -= n;
  return true;
}

// Codeword lengths in entry order, 0 for an entry without a codeword.
util::Result<std::vector<uint8_t>> readLengths(bitReader& reader, uint32_t count) {
  // Ordered form: lengths rise by one from a 5-bit start, and each run length is read in
  // ilog(entries left) bits. With count 5 and a start length of 2, a 3-bit run of 2 gives entries
  // 0 and 1 length 2, then a 2-bit run of 3 gives entries 2 to 4 length 3.
  const bool ordered = reader.ReadBool();
  if (ordered) {
    std::vector<uint8_t> lengths(count);
    unsigned length = reader.Read8(5) + 1u;
    for (uint32_t entry = 0; entry < count; ++length) {
      // Past the end of the packet every run reads 0, so the length climbs until it passes 32 and
      // the loop ends in an error instead of spinning.
      if (length > kMaxCodewordLength) return decodingError();
      const uint32_t number = reader.Read32(static_cast<unsigned>(ilog(count - entry)));
      if (number > count - entry) return decodingError();
      for (uint32_t i = 0; i < number; ++i) lengths[entry + i] = static_cast<uint8_t>(length);
      entry += number;
    }
    return lengths;
  }
  const bool sparse = reader.ReadBool();
  // Each entry costs at least 1 bit (sparse) or 5 bits, so a count the packet cannot hold is
  // refused before count bytes are allocated. For example, 1000 plain entries need 5000 bits.
  if (uint64_t{count} * (sparse ? 1 : 5) > reader.BitsLeft()) return decodingError();
  std::vector<uint8_t> lengths(count);
  for (uint32_t entry = 0; entry < count; ++entry) {
    // Entries whose flag is clear keep length 0 and get no codeword.
    if (sparse && !reader.ReadBool()) continue;
    lengths[entry] = static_cast<uint8_t>(reader.Read8(5) + 1);
  }
  return lengths;
}

util::Result<huffmanCode> buildTree(const std::vector<uint8_t>& lengths) {
  uint32_t used = 0;
  uint32_t lastUsed = 0;
  for (uint32_t entry = 0; entry < lengths.size(); ++entry) {
    if (lengths[entry] == 0) continue;
    ++used;
    lastUsed = entry;
  }
  // A lone codeword is one bit long whatever its stated length, and either
  // bit value decodes it.
  if (used == 1) return huffmanCode({2 * lastUsed + 1, 2 * lastUsed + 1});
  const auto count = static_cast<uint32_t>(lengths.size());
  huffmanBuilder builder(count);
  for (uint32_t entry = 0; entry < count; ++entry) {
    if (lengths[entry] != 0) builder.Put(entry, lengths[entry]);
  }
  if (builder.Overflowed()) return decodingError();
  return huffmanCode(builder.Take());
}

}  // namespace

// Returns the largest r with r^dimensions <= entries. It starts from the floored real root and
// tests root+1, because pow may land just below an exact root. For entries 8 and dimensions 3, pow
// may give 1.999…, so root is 1; then 2^3 = 8 <= 8, and the result is 2.
int lookup1Values(int entries, uint32_t dimensions) {
  if (entries <= 0 || dimensions == 0) return 0;
  const auto root = static_cast<int>(std::floor(std::pow(double(entries), 1.0 / dimensions)));
  double power = 1;
  for (uint32_t i = 0; i < dimensions && power <= entries; ++i) power *= root + 1;
  return power <= entries ? root + 1 : root;
}

// Bit 31 is the sign, bits 21 to 30 the exponent, and the low 21 bits the mantissa; the value is
// mantissa * 2^(exponent - 788). For example, mantissa 1 with exponent 788 unpacks to 1.0.
float float32Unpack(uint32_t x) {
  const double mantissa = x & 0x1FFFFF;
  const int exponent = static_cast<int>((x >> 21) & 0x3FF);
  const double value = std::ldexp(mantissa, exponent - 788);
  return static_cast<float>((x & 0x80000000u) ? -value : value);
}

util::Status codebook::ReadFrom(bitReader& reader, size_t& budget) {
  if (reader.Read32(24) != kSync) return decodingError();
  dimensions = reader.Read16(16);
  const uint32_t count = reader.Read32(24);
  // Entry numbers and vector offsets must stay within 24 bits.
  if (count == 0 || ilog(dimensions) + ilog(count) > 24) return decodingError();

  // Lengths, tree slots and pruning marks: about four cells per entry.
  if (!spend(budget, size_t{count} * 4)) return decodingError();
  auto lengths = readLengths(reader, count);
  if (!lengths.ok()) return lengths.error();
  auto tree = buildTree(*lengths);
  if (!tree.ok()) return tree.error();
  entries = std::move(*tree);

  const unsigned lookupType = reader.Read8(4);
  // Lookup type 0 leaves `values` empty, so HasVectors() is false and only scalar decoding
  // applies.
  if (lookupType == 0) return {};
  if (lookupType > 2) return decodingError();

  const float minimum = float32Unpack(reader.Read32(32));
  const float step = float32Unpack(reader.Read32(32));
  const unsigned valueBits = reader.Read8(4) + 1u;
  const bool sequence = reader.ReadBool();
  const size_t valueCount = size_t{count} * dimensions;
  // Type 1 shares a lattice of multiplicands among all entries; type 2 stores one multiplicand per
  // value.
  const size_t multiplicandCount =
      lookupType == 1 ? static_cast<size_t>(lookup1Values(static_cast<int>(count), dimensions)) : valueCount;
  // The bit check comes before the budget and the allocation, so a short packet cannot trigger a
  // large vector.
  if (uint64_t{multiplicandCount} * valueBits > reader.BitsLeft()) return decodingError();
  if (!spend(budget, valueCount + multiplicandCount)) return decodingError();
  std::vector<uint32_t> multiplicands(multiplicandCount);
  for (uint32_t& m : multiplicands) m = reader.Read32(valueBits);

  values.assign(valueCount, 0.0f);
  for (size_t entry = 0; entry < count; ++entry) {
    float last = 0;
    size_t divisor = 1;
    for (size_t j = 0; j < dimensions; ++j) {
      const size_t index = entry * dimensions + j;
      // In type 1, the offset is digit j of the entry number in base multiplicandCount. With 3
      // multiplicands, entry 5 and 2 dimensions: j=0 gives 5%3 = 2, divisor becomes 3, and j=1
      // gives (5/3)%3 = 1.
      const size_t offset = lookupType == 1 ? (entry / divisor) % multiplicandCount : index;
      const float v = static_cast<float>(multiplicands[offset]) * step + minimum + last;
      values[index] = v;
      // With the sequence flag set, each value adds the one before it in the same vector, so the
      // vector holds running sums.
      if (sequence) last = v;
      if (divisor <= entry) divisor *= multiplicandCount;  // beyond it every offset is 0
    }
  }
  return {};
}

}  // namespace vorbis
