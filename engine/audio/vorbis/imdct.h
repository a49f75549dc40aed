// Inverse MDCT (exactly the Vorbis I transform, no scaling) by a factorised
// O(n log n) algorithm, four lanes at a time, over twiddle tables laid out
// in the order the vector loops read them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vorbis {

struct imdctLookup {
  // Per four pre-twiddles: four each of the six factors they use.
  std::vector<float> pre;
  // Per butterfly stage, per four values: the twiddles' cosines and signed
  // sines, each repeated for the two values of a complex pair.
  std::vector<float> stages;
  // Per four post-twiddles: four each of the six factors they use.
  std::vector<float> post;
  std::vector<uint16_t> reversed;  // n / 8: each index with its log2(n / 8) bits reversed
};

// n: a power of two, at least 64.
void generateIMDCTLookup(int n, imdctLookup& lookup);

// The transform of in (n / 2 values), in place. Output i, the sum over k
// of in[k] cos(2 pi / n (i + 1/2 + n/4) (k + 1/2)) for i < n, is then, with
// q = n / 4: in[q + i] for i < q, -in[3q - 1 - i] for q <= i < 3q and
// -in[i - 3q] from 3q on. scratch: n / 2 values, apart from in: the steps
// read one while they write the other.
void imdct(const imdctLookup& lookup, std::span<float> in, std::span<float> scratch);

}  // namespace vorbis
