// Residue configurations (types 0, 1 and 2) and their decoding.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "audio/vorbis/bitreader.h"
#include "audio/vorbis/codebook.h"
#include "util/result.h"

namespace vorbis {

// x / d for x < 2^24 and 1 <= d <= 64 by one multiplication: x times the
// rounded-up reciprocal overshoots x / d by less than 1 / (4d), too little
// to reach the next integer. Residue class words are split by it.
class smallDivisor {
 public:
  explicit smallDivisor(uint32_t d) : reciprocal_(((uint64_t{1} << 32) + d - 1) / d) {}
  uint32_t Divide(uint32_t x) const { return static_cast<uint32_t>((x * reciprocal_) >> 32); }

 private:
  uint64_t reciprocal_;
};

class residue {
 public:
  // Validates the class book and every pass book against the codebooks.
  util::Status ReadFrom(bitReader& reader, std::span<const codebook> codebooks);

  // Sizes the class table for vectors of up to maxHalf values and up to
  // maxChannels channels, so that decoding allocates nothing.
  void Prepare(uint32_t maxHalf, uint32_t maxChannels, std::span<const codebook> codebooks);

  // Adds the residue of one submap's channels into their vectors of n values
  // each. Flag i (the channel's floor is absent) and vector i belong to the
  // same channel. Stops quietly at the end of the packet.
  void Decode(bitReader& reader, std::span<const bool> doNotDecode, uint32_t n, std::span<const codebook> codebooks,
              std::span<float* const> vectors);

  uint16_t residueType = 0;
  uint32_t begin = 0;
  uint32_t end = 0;
  uint32_t partitionSize = 1;
  uint8_t classifications = 1;
  uint8_t classbook = 0;
  std::vector<uint8_t> cascade;
  std::vector<std::array<int16_t, 8>> books;

 private:
  bool decodePartition(bitReader& reader, const codebook& book, uint32_t offset, uint32_t n, float* v) const;
  bool decodeInterleaved(bitReader& reader, const codebook& book, uint32_t offset, uint32_t n,
                         std::span<float* const> vectors) const;

  unsigned passes_ = 1;  // up to the last with a book; the first reads the classes
  std::vector<uint8_t> classTable_;
  size_t classStride_ = 0;
};

}  // namespace vorbis
