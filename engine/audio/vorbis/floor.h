// The two floor types behind one interface: a floor's packet values are
// decoded for every channel before the residues, and its curve multiplies the
// channel's spectrum after the inverse coupling.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "audio/vorbis/bitreader.h"
#include "audio/vorbis/codebook.h"

namespace vorbis {

class floor;

// One channel's floor in the current packet. The lists are sized once for
// the largest floor, so decoding a packet allocates nothing.
struct floorData {
  floor* config = nullptr;
  bool hasData = false;           // the floor is present in this packet
  bool noResidue = true;          // skip the residue (unless coupling needs it)
  uint32_t amplitude = 0;         // floor 0
  std::vector<float> coefficients;  // floor 0: line spectral pair angles
  std::vector<int32_t> y;          // floor 1: the decoded Y values
};

class floor {
 public:
  virtual ~floor() = default;
  // Multiplies v (half a block) by the curve of data. The values from
  // nonzero on are zero; a floor may leave them as they are.
  virtual void Apply(std::span<float> v, size_t nonzero, const floorData& data) = 0;
  // Fills data for this packet; false when the floor is absent (also at the
  // end of the packet).
  virtual bool Decode(bitReader& reader, std::span<const codebook> codebooks, floorData& data) const = 0;
  // Sizes data's lists for this floor.
  virtual void Reserve(floorData& data) const = 0;
  // Precomputes what depends on the two half block sizes.
  virtual void Prepare(uint32_t shortHalf, uint32_t longHalf) = 0;
};

}  // namespace vorbis
