// Codebooks of the setup header: Huffman-coded entry numbers and, for
// lookup types 1 and 2, every entry's vector unpacked once at setup.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/vorbis/bitreader.h"
#include "audio/vorbis/huffman.h"
#include "util/result.h"

namespace vorbis {

class codebook {
 public:
  // budget: tree slots and vector values a setup may still allocate; the
  // codebook's share is subtracted, and a book beyond it is refused.
  util::Status ReadFrom(bitReader& reader, size_t& budget);

  // The entry number, or huffmanCode::kNoEntry at the end of the packet.
  int32_t DecodeScalar(bitReader& reader) const { return entries.Lookup(reader); }

  // The entry's `dimensions` values (a view into `values`), or nullptr at the
  // end of the packet. Only for books that HasVectors().
  const float* DecodeVector(bitReader& reader) const {
    const int32_t entry = entries.Lookup(reader);
    if (entry < 0) return nullptr;
    return values.data() + static_cast<size_t>(entry) * dimensions;
  }

  // Decodes count vectors one after another, calling take(vector) for
  // each; false at the end of the packet. Only for books that HasVectors();
  // Dimensions, when not 0, is theirs.
  template <uint32_t Dimensions = 0, typename Take>
  bool DecodeVectors(bitReader& reader, uint32_t count, Take take) const {
    const float* vectors = values.data();
    const size_t d = Dimensions ? Dimensions : dimensions;
    return entries.LookupEach(reader, count, [&](int32_t entry) { take(vectors + static_cast<size_t>(entry) * d); });
  }

  bool HasVectors() const { return !values.empty(); }

  uint32_t dimensions = 0;
  huffmanCode entries;
  std::vector<float> values;
};

int lookup1Values(int entries, uint32_t dimensions);
float float32Unpack(uint32_t x);

}  // namespace vorbis
