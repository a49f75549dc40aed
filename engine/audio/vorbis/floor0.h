// Floor type 0: a line spectral pair curve on a Bark-scaled frequency map.
#pragma once

#include <algorithm>
#include <array>

#include "audio/vorbis/floor.h"
#include "util/result.h"

namespace vorbis {

class floor0 final : public floor {
 public:
  // Refuses a zero order, rate or map size and books that cannot decode
  // vectors.
  util::Status ReadFrom(bitReader& reader, std::span<const codebook> codebooks);

  void Apply(std::span<float> v, size_t nonzero, const floorData& data) override;
  bool Decode(bitReader& reader, std::span<const codebook> codebooks, floorData& data) const override;
  void Reserve(floorData& data) const override {
    data.coefficients.resize(std::max<size_t>(data.coefficients.size(), order));
  }
  void Prepare(uint32_t shortHalf, uint32_t longHalf) override;

  // The Bark map entry of bin i of n bins; -1 for i >= n.
  int mapResult(uint32_t i, uint32_t n) const;

  uint8_t order = 0;
  uint16_t rate = 0;
  uint16_t barkMapSize = 0;
  uint8_t amplitudeBits = 0;
  uint8_t amplitudeOffset = 0;
  std::vector<uint8_t> bookList;

 private:
  // Per half block size: the map of every bin and cos(omega) of each map value.
  struct barkMap {
    std::vector<int> map;
    std::vector<double> cosOmega;
  };
  std::array<barkMap, 2> maps_;
};

double bark(double x);

}  // namespace vorbis
