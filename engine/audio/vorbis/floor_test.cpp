#include <gtest/gtest.h>

#include <cmath>

#include "audio/vorbis/floor0.h"
#include "audio/vorbis/floor1.h"
#include "audio/vorbis/testing/bitwriter.h"

namespace vorbis {
namespace {

using testing::BitWriter;

// The table index renderLine multiplied each bin by, read back from a vector
// of ones (so a bin left alone reads as 255, whose entry is 1.0).
std::vector<int> LineIndexes(uint32_t x0, int y0, uint32_t x1, int y1, size_t n) {
  std::vector<float> v(n, 1.0f);
  renderLine(x0, y0, x1, y1, v);
  std::vector<int> indexes;
  for (float f : v) {
    const auto it = std::find(kInverseDB.begin(), kInverseDB.end(), f);
    indexes.push_back(it == kInverseDB.end() ? -1 : static_cast<int>(it - kInverseDB.begin()));
  }
  return indexes;
}

TEST(Floor1Test, RenderLine) {
  const struct {
    uint32_t x0;
    int y0;
    uint32_t x1;
    int y1;
    size_t n;
    std::vector<int> expected;
  } cases[] = {
      {0, 10, 4, 13, 4, {10, 10, 11, 12}},
      {0, 20, 3, 10, 3, {20, 17, 14}},
      {0, 100, 3, 0, 4, {100, 67, 34, 255}},  // steep descent; bin 3 untouched (1.0 is entry 255)
      {2, 50, 8, 56, 5, {255, 255, 50, 51, 52}},  // cut at the end of the vector
      {6, 50, 8, 56, 5, {255, 255, 255, 255, 255}},
  };
  for (const auto& c : cases) EXPECT_EQ(LineIndexes(c.x0, c.y0, c.x1, c.y1, c.n), c.expected) << c.x0 << " " << c.y0;
}

// The line against the Vorbis I error-term walk, over lengths up to the
// longest X range and slopes up to the whole Y range both ways.
TEST(Floor1Test, RenderLineFollowsTheErrorTerm) {
  for (const int adx : {1, 2, 3, 4, 5, 7, 8, 9, 100, 1023, 4096, 32767, 32768}) {
    for (const int dy : {-255, -254, -200, -129, -128, -50, -3, -2, -1, 0, 1, 2, 3, 49, 50, 51, 127, 128, 200, 255}) {
      const int y0 = dy < 0 ? 255 : 0;
      std::vector<float> v(static_cast<size_t>(adx), 1.0f);
      renderLine(0, y0, static_cast<uint32_t>(adx), y0 + dy, v);
      const int base = dy / adx, ady = std::abs(dy) - std::abs(base) * adx;
      int y = y0, err = 0;
      for (int x = 0; x < adx; ++x) {
        if (x > 0) {
          err += ady;
          y += base + (err >= adx ? (dy < 0 ? -1 : 1) : 0);
          if (err >= adx) err -= adx;
        }
        ASSERT_EQ(v[static_cast<size_t>(x)], kInverseDB[static_cast<size_t>(y)]) << adx << " " << dy << " " << x;
      }
    }
  }
}

TEST(Floor1Test, InverseDecibelTableIsTheGeometricSeries) {
  EXPECT_EQ(kInverseDB[0], 1.0649863e-07f);
  EXPECT_EQ(kInverseDB[255], 1.0f);
  for (size_t i = 0; i + 1 < kInverseDB.size(); ++i) {
    EXPECT_NEAR(kInverseDB[i + 1] / kInverseDB[i], 1.0649856f, 1e-5f) << i;
  }
}

// A floor 1 with one partition of three X values, no books: every Y after
// the first two comes from subclass book 255 and is 0 unless set here.
floor1 ThreePointFloor(std::initializer_list<int> xs, int rangebits) {
  BitWriter w;
  w.Put(1, 5).Put(0, 4);                  // one partition of class 0
  w.Put(xs.size() - 1, 3).Put(0, 2).Put(0, 8);  // no subclass, no book
  w.Put(0, 2).Put(rangebits, 4);          // multiplier 1
  for (int x : xs) w.Put(x, rangebits);
  floor1 f;
  bitReader r(w.Data());
  EXPECT_TRUE(f.ReadFrom(r, {}).ok());
  return f;
}

TEST(Floor1Test, SynthesisesRisingAndFallingPoints) {
  floor1 f = ThreePointFloor({64, 32, 96}, 7);  // X: 0, 128, 64, 32, 96
  const struct {
    std::vector<int32_t> y;
    std::vector<int32_t> finalY;
  } cases[] = {
      {{100, 20, 0, 0, 0}, {100, 20, 60, 80, 40}},     // falling, every point predicted
      {{20, 100, 0, 0, 0}, {20, 100, 60, 40, 80}},     // rising
      {{20, 100, 7, 4, 0}, {20, 100, 56, 40, 78}},     // odd value below, even value above
      {{200, 240, 100, 0, 0}, {200, 240, 155, 178, 197}},  // value beyond the room, below
  };
  for (const auto& c : cases) {
    floorData data;
    data.y = c.y;
    std::vector<float> v(128, 1.0f);
    f.Apply(v, v.size(), data);
    EXPECT_EQ(f.finalY, c.finalY);
  }
}

TEST(Floor1Test, RefusesRepeatedX) {
  BitWriter w;
  w.Put(1, 5).Put(0, 4).Put(1, 3).Put(0, 2).Put(0, 8).Put(0, 2).Put(7, 4).Put(40, 7).Put(40, 7);
  floor1 f;
  bitReader r(w.Data());
  EXPECT_FALSE(f.ReadFrom(r, {}).ok());
}

TEST(Floor1Test, CorruptValuesStayInsideTheTable) {
  floor1 f = ThreePointFloor({64, 32, 96}, 7);
  f.multiplier = 3;
  floorData data;
  data.y = {127, 1 << 20, 5000, 1 << 23, 3};
  std::vector<float> v(256, 1.0f);
  f.Apply(v, v.size(), data);  // an index outside 0..255 would show under the sanitizers
  for (float x : v) EXPECT_LE(x, 1.0f);
}

// Floor 0's curve against the Vorbis I formula evaluated here directly.
TEST(Floor0Test, CurveFollowsTheLineSpectralPairFormula) {
  for (int order : {1, 2, 3, 4}) {
    BitWriter w;
    w.Put(order, 8).Put(8000, 16).Put(32, 16).Put(6, 6).Put(30, 8).Put(0, 4).Put(0, 8);
    floor0 f;
    bitReader r(w.Data());
    codebook book;
    book.dimensions = 1;
    book.values = {0.5f};
    const codebook books[] = {book};
    ASSERT_TRUE(f.ReadFrom(r, books).ok());
    f.Prepare(64, 64);
    floorData data;
    data.amplitude = 40;
    data.coefficients = {0.3f, 0.9f, 1.7f, 2.4f};
    data.coefficients.resize(static_cast<size_t>(order));
    std::vector<float> v(64, 1.0f);
    f.Apply(v, v.size(), data);
    for (uint32_t i = 0; i < v.size(); ++i) {
      const int map = f.mapResult(i, 64);
      const double omega = M_PI * map / 32, c = std::cos(omega);
      double p = 1, q = 1;
      for (int j = 0; j < order; ++j) {
        const double d = std::cos(double{data.coefficients[static_cast<size_t>(j)]}) - c;
        (j % 2 ? p : q) *= 4 * d * d;
      }
      if (order % 2) {
        p *= 1 - c * c;
        q *= 0.25;
      } else {
        p *= (1 - c) / 2;
        q *= (1 + c) / 2;
      }
      const double expected = std::exp(0.11512925 * (40.0 * 30 / (63 * std::sqrt(p + q)) - 30));
      EXPECT_NEAR(v[i], expected, 1e-6 * expected) << "order " << order << " bin " << i;
    }
  }
}

}  // namespace
}  // namespace vorbis
