#include "audio/vorbis/imdct.h"

#include <array>
#include <cmath>
#include <numbers>

#include "audio/vorbis/bitreader.h"
#include "audio/vorbis/simd.h"

namespace vorbis {

using simd::floats4;
using simd::load;
using simd::store;

namespace {

unsigned reverseBits(unsigned x, int bits) {
  unsigned r = 0;
  for (int i = 0; i < bits; ++i) {
    r = (r << 1) | (x & 1);
    x >>= 1;
  }
  return r;
}

// Appends, per group of four indices from 0 to count, four values of each
// of the six factors.
template <typename Factors>
void appendGroups(std::vector<float>& table, int count, Factors factors) {
  for (int j = 0; j < count; j += 4) {
    for (int f = 0; f < 6; ++f) {
      for (int lane = 0; lane < 4; ++lane) table.push_back(factors(j + lane)[f]);
    }
  }
}

}  // namespace

void generateIMDCTLookup(int n, imdctLookup& lookup) {
  const auto size = static_cast<size_t>(n);
  const int h = n / 2, q = n / 4, e = n / 8;
  std::vector<float> A(size / 2), B(size / 2), C(size / 4);
  for (size_t k = 0; k < size / 4; ++k) {
    const double a = 4.0 * k * std::numbers::pi / n;
    const double b = (2.0 * k + 1) * std::numbers::pi / (2.0 * n);
    A[2 * k] = static_cast<float>(std::cos(a));
    A[2 * k + 1] = static_cast<float>(-std::sin(a));
    B[2 * k] = static_cast<float>(std::cos(b));
    B[2 * k + 1] = static_cast<float>(std::sin(b));
  }
  for (size_t k = 0; k < size / 8; ++k) {
    const double c = 2.0 * (2.0 * k + 1) * std::numbers::pi / n;
    C[2 * k] = static_cast<float>(std::cos(c));
    C[2 * k + 1] = static_cast<float>(-std::sin(c));
  }

  lookup.pre.clear();
  appendGroups(lookup.pre, e, [&](int j) {
    return std::array<float, 6>{A[h - 2 * j - 1], A[h - 2 * j - 2], A[q - 2 * j - 1],
                                A[q - 2 * j - 2], A[h - 4 * j - 4], A[h - 4 * j - 3]};
  });

  // Stage s pairs values g = n >> (s + 3) apart; the twiddle of pair j of a
  // run is A[(g / 2 - 1 - j) << (s + 3)]. The last stage (g = 2) has one
  // twiddle, stored for two pairs.
  lookup.stages.clear();
  for (int s = 0; s <= ilog(n) - 5; ++s) {
    const int g = n >> (s + 3);
    const int pairs = g == 2 ? 2 : g / 2;
    for (int j = 0; j < pairs; j += 2) {
      const auto twiddle = [&](int pair, int part) {
        const int groups = n >> (s + 4);
        return A[static_cast<size_t>(((groups - 1 - pair % groups) << (s + 3)) + part)];
      };
      for (int pair = j; pair < j + 2; ++pair) {
        lookup.stages.push_back(twiddle(pair, 0));
        lookup.stages.push_back(twiddle(pair, 0));
      }
      for (int pair = j; pair < j + 2; ++pair) {
        lookup.stages.push_back(twiddle(pair, 1));
        lookup.stages.push_back(-twiddle(pair, 1));
      }
    }
  }

  lookup.reversed.resize(size / 8);
  for (size_t k = 0; k < size / 8; ++k) {
    lookup.reversed[k] = static_cast<uint16_t>(reverseBits(static_cast<unsigned>(k), ilog(n) - 4));
  }

  lookup.post.clear();
  appendGroups(lookup.post, e, [&](int k) {
    const int m = q - 1 - k;
    return std::array<float, 6>{C[2 * k], C[2 * k + 1], B[2 * k], B[2 * k + 1], B[2 * m], B[2 * m + 1]};
  });
}

namespace {

// The butterfly of the transform on two complex pairs: top + bottom, and
// (top - bottom) turned by the twiddles (w0: cosines, w1: signed sines).
inline void butterfly(floats4& top, floats4& bottom, floats4 w0, floats4 w1) {
  const floats4 d = top - bottom;
  top = top + bottom;
  bottom = d * w0 + __builtin_shufflevector(d, d, 1, 0, 3, 2) * w1;
}

// Step 1: pre-twiddle of x (h values) into the butterfly input o.
void preTwiddle(const float* __restrict pre, const float* __restrict x, float* __restrict o, int h) {
  const int q = h / 2, e = h / 4;
  for (int j = 0; j < e; j += 4, pre += 24) {
    // Lane i: x[4(j + i) + 1], x[4(j + i) + 3], x[h - 4(j + i) - 4], x[h - 4(j + i) - 2].
    const float* low = x + 4 * j;
    const floats4 l01 = __builtin_shufflevector(load(low), load(low + 4), 1, 3, 5, 7);
    const floats4 l23 = __builtin_shufflevector(load(low + 8), load(low + 12), 1, 3, 5, 7);
    const float* high = x + h - 4 * j - 16;
    const floats4 h32 = __builtin_shufflevector(load(high + 12), load(high + 8), 0, 2, 4, 6);
    const floats4 h10 = __builtin_shufflevector(load(high + 4), load(high), 0, 2, 4, 6);
    const floats4 u = -__builtin_shufflevector(l01, l23, 0, 2, 4, 6);
    const floats4 t = -__builtin_shufflevector(l01, l23, 1, 3, 5, 7);
    const floats4 xv = __builtin_shufflevector(h32, h10, 0, 2, 4, 6);
    const floats4 v = __builtin_shufflevector(h32, h10, 1, 3, 5, 7);
    const floats4 a = load(pre), b = load(pre + 4), c = load(pre + 8), d = load(pre + 12);
    const floats4 ow = load(pre + 16), r = load(pre + 20);
    const floats4 P = t * b - u * a, Q = xv * d - v * c, U = u * b + t * a, V = v * d + xv * c;
    const floats4 sumRe = V + U, sumIm = Q + P;
    store(o + q + 2 * j, __builtin_shufflevector(sumRe, sumIm, 0, 4, 1, 5));
    store(o + q + 2 * j + 4, __builtin_shufflevector(sumRe, sumIm, 2, 6, 3, 7));
    const floats4 dq = Q - P, dv = V - U;
    const floats4 re = dq * r + dv * ow, im = dq * ow - dv * r;
    store(o + 2 * j, __builtin_shufflevector(re, im, 0, 4, 1, 5));
    store(o + 2 * j + 4, __builtin_shufflevector(re, im, 2, 6, 3, 7));
  }
}

// The stage that pairs values g apart, on the block of 2g values at o.
inline void stage(const float* w, float* o, int g) {
  for (int i = 0; i < g; i += 4) {
    floats4 bottom = load(o + i), top = load(o + g + i);
    butterfly(top, bottom, load(w + 2 * i), load(w + 2 * i + 4));
    store(o + i, bottom);
    store(o + g + i, top);
  }
}

// Two stages at once, g and g / 2 apart, on the block of 2g values at o:
// each value is loaded and stored once for both.
inline void twoStages(const float* w, const float* wNext, float* o, int g) {
  const int f = g / 2;
  for (int i = 0; i < f; i += 4) {
    floats4 a = load(o + i), b = load(o + f + i), c = load(o + g + i), d = load(o + g + f + i);
    butterfly(c, a, load(w + 2 * i), load(w + 2 * i + 4));
    butterfly(d, b, load(w + 2 * (f + i)), load(w + 2 * (f + i) + 4));
    const floats4 w0 = load(wNext + 2 * i), w1 = load(wNext + 2 * i + 4);
    butterfly(b, a, w0, w1);
    butterfly(d, c, w0, w1);
    store(o + i, a);
    store(o + f + i, b);
    store(o + g + i, c);
    store(o + g + f + i, d);
  }
}

// The last three stages (8, 4 and 2 apart) on each block of 16 values, with
// their few twiddles kept in registers; the last pairs the halves of four
// values.
void lastStages(const float* w, float* o, int h) {
  const floats4 w8a0 = load(w), w8a1 = load(w + 4), w8b0 = load(w + 8), w8b1 = load(w + 12);
  const floats4 w40 = load(w + 16), w41 = load(w + 20), w20 = load(w + 24), w21 = load(w + 28);
  const auto pairHalves = [&](floats4& v0, floats4& v1) {
    floats4 bottom = __builtin_shufflevector(v0, v1, 0, 1, 4, 5);
    floats4 top = __builtin_shufflevector(v0, v1, 2, 3, 6, 7);
    butterfly(top, bottom, w20, w21);
    v0 = __builtin_shufflevector(bottom, top, 0, 1, 4, 5);
    v1 = __builtin_shufflevector(bottom, top, 2, 3, 6, 7);
  };
  for (int j = 0; j < h; j += 16) {
    floats4 a = load(o + j), b = load(o + j + 4), c = load(o + j + 8), d = load(o + j + 12);
    butterfly(c, a, w8a0, w8a1);
    butterfly(d, b, w8b0, w8b1);
    butterfly(b, a, w40, w41);
    butterfly(d, c, w40, w41);
    pairHalves(a, b);
    pairHalves(c, d);
    store(o + j, a);
    store(o + j + 4, b);
    store(o + j + 8, c);
    store(o + j + 12, d);
  }
}

// Step 2: the butterfly stages over o (h values). Those of one stage touch
// disjoint values, so each block of 2g values may run through the stages
// that stay inside it before the next block starts.
void butterflies(const float* __restrict w, float* __restrict o, int h) {
  int g = h / 4;
  for (; g >= 32; g /= 4) {
    for (int j = 0; j < h; j += 2 * g) twoStages(w, w + 2 * g, o + j, g);
    w += 3 * g;
  }
  if (g == 16) {
    for (int j = 0; j < h; j += 2 * g) stage(w, o + j, g);
    w += 2 * g;
  }
  lastStages(w, o, h);
}

// Steps 3 to 6: the bit-reversal permutation of groups of four, the
// reordering and the post-twiddle, from o into x (h values each): the
// transform's h distinct outputs.
void postTwiddle(const float* __restrict post, const uint16_t* __restrict reversed, const float* __restrict o,
                 float* __restrict x, int h) {
  const int q = h / 2, e = h / 4;
  for (int k = 0; k < e; k += 4, post += 24) {
    // Lane i reads group rev(k + i) (values 0, 1) and group e - 1 - rev(k + i) (values 2, 3).
    floats4 g[4], m[4];
    for (int i = 0; i < 4; ++i) {
      g[i] = load(o + 4 * reversed[k + i]);
      m[i] = load(o + 4 * (e - 1 - reversed[k + i]));
    }
    const floats4 g01 = __builtin_shufflevector(g[0], g[1], 0, 4, 1, 5);
    const floats4 g23 = __builtin_shufflevector(g[2], g[3], 0, 4, 1, 5);
    const floats4 m01 = __builtin_shufflevector(m[0], m[1], 2, 6, 3, 7);
    const floats4 m23 = __builtin_shufflevector(m[2], m[3], 2, 6, 3, 7);
    const floats4 x3 = __builtin_shufflevector(g01, g23, 0, 1, 4, 5);
    const floats4 x2 = __builtin_shufflevector(g01, g23, 2, 3, 6, 7);
    const floats4 x1 = __builtin_shufflevector(m01, m23, 0, 1, 4, 5);
    const floats4 x0 = __builtin_shufflevector(m01, m23, 2, 3, 6, 7);
    const floats4 c0 = load(post), c1 = load(post + 4);
    const floats4 G = x3 + x1, D = x0 - x2;
    const floats4 half = simd::splat(0.5f);
    const floats4 oa = (x2 + x0 + c1 * D + c0 * G) * half;
    const floats4 oc = (x2 + x0 - c1 * D - c0 * G) * half;
    const floats4 ob = (x1 - x3 + c1 * G - c0 * D) * half;
    const floats4 od = (x3 - x1 + c1 * G - c0 * D) * half;
    // Pair k is (oa, ob), pair q - 1 - k is (oc, od).
    const floats4 b0 = load(post + 8), b1 = load(post + 12), b0m = load(post + 16), b1m = load(post + 20);
    store(x + k, ob * b1 + oa * b0);
    store(x + h - 4 - k, simd::reversed(oa * b1 - ob * b0));
    store(x + q - 4 - k, simd::reversed(od * b1m + oc * b0m));
    store(x + q + k, oc * b1m - od * b0m);
  }
}

}  // namespace

void imdct(const imdctLookup& lookup, std::span<float> in, std::span<float> scratch) {
  const int h = static_cast<int>(in.size());
  // The caller keeps in and scratch apart (imdct.h), which restrict lets the
  // compiler count on.
  float* __restrict x = in.data();
  float* __restrict o = scratch.data();
  preTwiddle(lookup.pre.data(), x, o, h);
  butterflies(lookup.stages.data(), o, h);
  postTwiddle(lookup.post.data(), lookup.reversed.data(), o, x, h);
}

}  // namespace vorbis
