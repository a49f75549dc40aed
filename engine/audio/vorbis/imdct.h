// Inverse MDCT (exactly the Vorbis I transform, no scaling) by a factorised
// O(n log n) algorithm over three twiddle tables per block size.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vorbis {

struct imdctLookup {
  std::vector<float> A;  // n / 2
  std::vector<float> B;  // n / 2
  std::vector<float> C;  // n / 4
  std::vector<uint16_t> reversed;  // n / 8: each index with its log2(n / 8) bits reversed
  // The butterfly twiddles of A, stage after stage, in the order the
  // butterflies of a stage run over the array.
  std::vector<float> stages;
};

// n: a power of two, at least 64.
void generateIMDCTLookup(int n, imdctLookup& lookup);

// out[i] = sum over k of in[k] cos(2 pi / n (i + 1/2 + n/4) (k + 1/2)) for
// the n outputs; in (n / 2 values) is used as scratch.
void imdct(const imdctLookup& lookup, std::span<float> in, std::span<float> out);

}  // namespace vorbis
