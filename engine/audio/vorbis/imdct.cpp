#include "audio/vorbis/imdct.h"

#include <cmath>
#include <utility>

#include "audio/vorbis/bitreader.h"

namespace vorbis {

namespace {

unsigned reverseBits(unsigned x, int bits) {
  unsigned r = 0;
  for (int i = 0; i < bits; ++i) {
    r = (r << 1) | (x & 1);
    x >>= 1;
  }
  return r;
}

}  // namespace

void generateIMDCTLookup(int n, imdctLookup& lookup) {
  const auto size = static_cast<size_t>(n);
  lookup.A.resize(size / 2);
  lookup.B.resize(size / 2);
  lookup.C.resize(size / 4);
  for (size_t k = 0; k < size / 4; ++k) {
    const double a = 4.0 * k * M_PI / n;
    const double b = (2.0 * k + 1) * M_PI / (2.0 * n);
    lookup.A[2 * k] = static_cast<float>(std::cos(a));
    lookup.A[2 * k + 1] = static_cast<float>(-std::sin(a));
    lookup.B[2 * k] = static_cast<float>(std::cos(b));
    lookup.B[2 * k + 1] = static_cast<float>(std::sin(b));
  }
  lookup.stages.clear();
  for (int s = 0; s <= ilog(n) - 5; ++s) {
    for (int l = (n >> (s + 4)) - 1; l >= 0; --l) {
      lookup.stages.push_back(lookup.A[static_cast<size_t>(l << (s + 3))]);
      lookup.stages.push_back(lookup.A[static_cast<size_t>(l << (s + 3)) + 1]);
    }
  }
  lookup.reversed.resize(size / 8);
  for (size_t k = 0; k < size / 8; ++k) {
    lookup.reversed[k] = static_cast<uint16_t>(reverseBits(static_cast<unsigned>(k), ilog(n) - 4));
    const double c = 2.0 * (2.0 * k + 1) * M_PI / n;
    lookup.C[2 * k] = static_cast<float>(std::cos(c));
    lookup.C[2 * k + 1] = static_cast<float>(-std::sin(c));
  }
}

namespace {

// One run of butterflies over adjacent pairs: top[2j], top[2j + 1] with
// bottom[2j], bottom[2j + 1] and twiddles w[2j], w[2j + 1]. The three ranges
// never overlap, which lets the compiler use vector instructions; a fixed
// count (Fixed > 0) lets it unroll the short runs of the last stages.
template <int Fixed>
void butterflies(float* __restrict top, float* __restrict bottom, const float* __restrict w, int count) {
  if constexpr (Fixed > 0) count = Fixed;
  for (int j = 0; j < count; ++j) {
    const float p0 = top[2 * j], p1 = top[2 * j + 1], m0 = bottom[2 * j], m1 = bottom[2 * j + 1];
    const float w0 = w[2 * j], w1 = w[2 * j + 1];
    top[2 * j + 1] = p1 + m1;
    top[2 * j] = p0 + m0;
    const float d1 = p1 - m1, d0 = p0 - m0;
    bottom[2 * j + 1] = d1 * w0 - d0 * w1;
    bottom[2 * j] = d1 * w1 + d0 * w0;
  }
}

}  // namespace

void imdct(const imdctLookup& lookup, std::span<float> in, std::span<float> out) {
  const int n = static_cast<int>(out.size());
  const int h = n / 2, q = n / 4, e = n / 8;
  const int L = ilog(n);
  const float* A = lookup.A.data();
  const float* B = lookup.B.data();
  const float* C = lookup.C.data();
  float* __restrict o = out.data();
  float* __restrict x = in.data();

  // Step 1: pre-twiddle into the butterfly input.
  for (int j = 0; j < e; ++j) {
    const float a = A[h - 2 * j - 1], b = A[h - 2 * j - 2], c = A[q - 2 * j - 1], d = A[q - 2 * j - 2];
    const float ow = A[h - 4 * j - 4], r = A[h - 4 * j - 3];
    const float t = -x[4 * j + 3], u = -x[4 * j + 1], xv = x[h - 4 * j - 4], v = x[h - 4 * j - 2];
    const float P = t * b - u * a, Q = xv * d - v * c, U = u * b + t * a, V = v * d + xv * c;
    o[q + 2 * j + 1] = Q + P;
    o[q + 2 * j] = V + U;
    o[2 * j + 1] = (Q - P) * ow - (V - U) * r;
    o[2 * j] = (Q - P) * r + (V - U) * ow;
  }

  // Step 2: butterflies. Those of one stage touch disjoint values, so they
  // may run in any order: here in address order, each repeat one run over
  // adjacent pairs with the stage's twiddles in matching order.
  const float* stageTwiddles = lookup.stages.data();
  for (int s = 0; s <= L - 5; ++s) {
    const int g = n >> (s + 3);
    const int groups = n >> (s + 4);
    const float* w = stageTwiddles;
    stageTwiddles += 2 * groups;
    // Repeat r covers the block of 2g values that ends r blocks below h;
    // bottom is its first half, top its second. Together they fill 0 .. h.
    if (groups == 1) {
      for (int j = 0; j < h; j += 2 * g) butterflies<1>(o + j + g, o + j, w, 1);
    } else if (groups == 2) {
      for (int j = 0; j < h; j += 2 * g) butterflies<2>(o + j + g, o + j, w, 2);
    } else {
      for (int j = 0; j < h; j += 2 * g) butterflies<0>(o + j + g, o + j, w, groups);
    }
  }

  // Step 3: bit-reversal permutation of groups of four.
  for (int k = 0; k < e; ++k) {
    const int r = lookup.reversed[static_cast<size_t>(k)];
    if (k < r) {
      for (int i = 0; i < 4; ++i) std::swap(o[4 * k + i], o[4 * r + i]);
    }
  }

  // Step 4.
  for (int k = 0; k < e; ++k) {
    x[h - 2 * k - 1] = o[4 * k];
    x[h - 2 * k - 2] = o[4 * k + 1];
    x[q - 2 * k - 1] = o[4 * k + 2];
    x[q - 2 * k - 2] = o[4 * k + 3];
  }

  // Step 5.
  for (int k = 0; k < e; ++k) {
    const int a = 2 * k, b = 2 * k + 1, c = h - 2 - 2 * k, d = h - 1 - 2 * k;
    const float x0 = x[a], x1 = x[b], x2 = x[c], x3 = x[d];
    const float c0 = C[a], c1 = C[b];
    const float G = x3 + x1, D = x0 - x2;
    o[a] = (x2 + x0 + c1 * D + c0 * G) * 0.5f;
    o[c] = (x2 + x0 - c1 * D - c0 * G) * 0.5f;
    o[b] = (x1 - x3 + c1 * G - c0 * D) * 0.5f;
    o[d] = (x3 - x1 + c1 * G - c0 * D) * 0.5f;
  }

  // Step 6: post-twiddle.
  for (int k = 0; k < q; ++k) {
    const float y0 = o[2 * k], y1 = o[2 * k + 1];
    x[k] = y1 * B[2 * k + 1] + y0 * B[2 * k];
    x[h - 1 - k] = y0 * B[2 * k + 1] - y1 * B[2 * k];
  }

  // Step 7: unfold the half spectrum into the n outputs.
  for (int k = 0; k < q; ++k) {
    o[k] = x[q + k];
    o[n - 1 - k] = -x[q - 1 - k];
  }
  for (int k = q; k < n - q; ++k) o[k] = -x[n - q - 1 - k];
}

}  // namespace vorbis
