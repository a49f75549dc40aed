// Floor type 1: a piecewise linear curve in the dB domain.
#pragma once

#include <algorithm>
#include <array>

#include "audio/vorbis/floor.h"
#include "util/result.h"

namespace vorbis {

struct floor1Class {
  uint8_t dimension = 1;
  uint8_t subclass = 0;
  uint8_t masterbook = 0;
  std::vector<uint8_t> subclassBooks;  // 255: no book
};

class floor1 final : public floor {
 public:
  // Validates every codebook number against the codebooks and refuses
  // repeated X values and more than 65 of them.
  util::Status ReadFrom(bitReader& reader, std::span<const codebook> codebooks);

  void Apply(std::span<float> v, size_t nonzero, const floorData& data) override;
  bool Decode(bitReader& reader, std::span<const codebook> codebooks, floorData& data) const override;
  void Reserve(floorData& data) const override { data.y.resize(std::max(data.y.size(), xList.size())); }
  void Prepare(uint32_t, uint32_t) override {}

  std::vector<uint8_t> partitionClassList;
  std::vector<floor1Class> classes;
  uint8_t multiplier = 1;
  uint8_t rangebits = 0;
  std::vector<uint32_t> xList;
  std::vector<uint32_t> sort;
  std::vector<uint32_t> lowNeighbor;   // per X from index 2: the neighbours of
  std::vector<uint32_t> highNeighbor;  // the Vorbis I synthesis, precomputed
  std::vector<bool> step2;
  std::vector<int32_t> finalY;
};

// Multiplies v[x0 .. x1 - 1] (those below v's size) by the inverse dB table
// along the integer line from (x0, y0) to (x1, y1); y0 and y1 in 0 .. 255.
void renderLine(uint32_t x0, int32_t y0, uint32_t x1, int32_t y1, std::span<float> v);

extern const std::array<float, 256> kInverseDB;

}  // namespace vorbis
