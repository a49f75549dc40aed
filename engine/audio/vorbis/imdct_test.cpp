/*
 * Checks the inverse MDCT against a direct cosine sum at every power-of-two size from 64 to 8192,
 * and against the closed form for a lone first coefficient. It then checks the 256-sample window's
 * ends, peak, rise and power complementarity. Transform turns the n / 2 values that imdct leaves
 * in place into all n outputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "audio/vorbis/imdct.h"
#include "audio/vorbis/window.h"

namespace vorbis {
namespace {

// The n outputs of the transform of spectrum (n / 2 values).
std::vector<float> Transform(const imdctLookup& lookup, std::vector<float> spectrum) {
  const size_t h = spectrum.size(), q = h / 2, n = 2 * h;
  std::vector<float> scratch(h), out(n);
  imdct(lookup, spectrum, scratch);
  // The other values follow from the output's symmetries; for n = 8 (q = 2) the order is s2, s3,
  // -s3, -s2, -s1, -s0, -s0, -s1.
  for (size_t i = 0; i < n; ++i) out[i] = i < q ? spectrum[q + i] : i < 3 * q ? -spectrum[3 * q - 1 - i] : -spectrum[i - 3 * q];
  return out;
}

TEST(ImdctTest, EqualsTheDirectSum) {
  std::mt19937 random(1);
  std::uniform_real_distribution<float> value(-1, 1);
  for (int n = 64; n <= 8192; n *= 2) {
    imdctLookup lookup;
    generateIMDCTLookup(n, lookup);
    std::vector<float> spectrum(static_cast<size_t>(n / 2));
    for (float& x : spectrum) x = value(random);
    const std::vector<float> out = Transform(lookup, spectrum);
    // cos(2 pi / n (i + 1/2 + n/4)(k + 1/2)) = cos(pi m / (2 n)) with
    // m = (2i + 1 + n/2)(2k + 1) taken modulo 4n: one table of cosines.
    std::vector<double> cosines(static_cast<size_t>(4 * n));
    for (size_t m = 0; m < cosines.size(); ++m) cosines[m] = std::cos(M_PI * double(m) / (2.0 * n));
    double largest = 0;
    std::vector<double> expected(out.size());
    for (int i = 0; i < n; ++i) {
      double sum = 0;
      const int64_t a = 2 * i + 1 + n / 2;
      // Reducing the index modulo 4n is exact because cos(pi m / (2n)) repeats every 4n steps of
      // m.
      for (int k = 0; k < n / 2; ++k) sum += spectrum[size_t(k)] * cosines[size_t(a * (2 * k + 1) % (4 * n))];
      expected[size_t(i)] = sum;
      largest = std::max(largest, std::fabs(sum));
    }
    // The tolerance is relative to the largest expected value, since the sums grow with n.
    for (int i = 0; i < n; ++i) ASSERT_NEAR(out[size_t(i)], expected[size_t(i)], 1e-5 * largest) << n << " " << i;
  }
}

TEST(ImdctTest, DeltaSpectrumGivesACosine) {
  const int n = 256;
  imdctLookup lookup;
  generateIMDCTLookup(n, lookup);
  std::vector<float> spectrum(n / 2, 0.0f);
  spectrum[0] = 1;
  const std::vector<float> out = Transform(lookup, spectrum);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(out[size_t(i)], std::cos(M_PI / n * (i + 0.5 + n / 4.0)), 1e-6) << i;
}

TEST(WindowTest, ShapeOf256) {
  const auto w = makeWindow(256);
  EXPECT_NEAR(w[0], 5.9139e-05f, 1e-8f);
  EXPECT_NEAR(w[255], 5.9139e-05f, 1e-8f);
  EXPECT_EQ(w[127], 1.0f);
  EXPECT_EQ(w[128], 1.0f);
  for (size_t i = 0; i < 128; ++i) {
    // The squares of a value and of its partner half a window later sum to 1, so overlapped
    // windows add back to unity.
    EXPECT_NEAR(w[i] * w[i] + w[i + 128] * w[i + 128], 1.0f, 1e-6f) << i;
    if (i > 0) {
      EXPECT_GT(w[i], w[i - 1]);
    }
  }
}

}  // namespace
}  // namespace vorbis
