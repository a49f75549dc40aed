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

// The error of reading a floor header of type F, "" when it reads.
template <typename F>
std::string ReadError(const std::vector<uint8_t>& header, std::span<const codebook> books) {
  bitReader r(header);
  F f;
  const auto status = f.ReadFrom(r, books);
  return status.ok() ? "" : status.error().message;
}

struct Floor1Class {
  int dimension;
  int subclass = 0;
  int masterbook = 0;
  std::vector<int> books = {0};  // as stored: the book number plus one, 0 for none
};

struct Floor1Header {
  std::vector<int> partitions = {0};  // each partition's class
  std::vector<Floor1Class> classes = {{2}};
  int multiplier = 1;
  int rangebits = 7;
  std::vector<int> xs = {40, 41};

  std::vector<uint8_t> Write() const {
    BitWriter w;
    w.Put(partitions.size(), 5);
    for (int c : partitions) w.Put(c, 4);
    for (const Floor1Class& c : classes) {
      w.Put(c.dimension - 1, 3).Put(c.subclass, 2);
      if (c.subclass != 0) w.Put(c.masterbook, 8);
      for (int book : c.books) w.Put(book, 8);
    }
    w.Put(multiplier - 1, 2).Put(rangebits, 4);
    for (int x : xs) w.Put(x, rangebits);
    return w.Data();
  }
};

std::vector<int> Count(int first, int n) {
  std::vector<int> values(static_cast<size_t>(n));
  for (int& v : values) v = first++;
  return values;
}

// Every field as wide as it goes, with the 16 classes that partition class
// 15 asks for.
Floor1Header Widest() {
  Floor1Header h{.partitions = {15}, .multiplier = 4, .rangebits = 15, .xs = Count(32760, 8)};
  h.classes.assign(15, {1});
  h.classes.push_back({8, 3, 2, {0, 1, 2, 3, 3, 2, 1, 0}});
  return h;
}

// Each field at both sides of its bounds, against three codebooks: book
// numbers below the count, at most 65 X values (the two implicit ones
// included), each distinct.
TEST(Floor1Test, HeaderFields) {
  const std::vector<int> thirty(30, 0);
  std::vector<int> partitions65 = thirty, partitions66 = thirty;
  partitions65.push_back(1);
  partitions66.push_back(1);
  const struct {
    const char* name;
    bool valid;
    Floor1Header header;
  } cases[] = {
      {"two X values", true, {}},
      {"repeated X", false, {.xs = {40, 40}}},
      {"X of the first point", false, {.xs = {0, 41}}},
      {"largest X", true, {.xs = {127, 126}}},
      {"no partitions", true, {.partitions = {}, .classes = {}, .xs = {}}},
      {"widest fields", true, Widest()},
      {"65 X values", true, {.partitions = partitions65, .classes = {{2}, {3}}, .xs = Count(1, 63)}},
      {"66 X values", false, {.partitions = partitions66, .classes = {{2}, {4}}, .xs = Count(1, 64)}},
      {"last master book", true, {.classes = {{2, 1, 2, {0, 0}}}}},
      {"master book past the count", false, {.classes = {{2, 1, 3, {0, 0}}}}},
      {"last subclass book", true, {.classes = {{2, 1, 0, {3, 0}}}}},
      {"subclass book past the count", false, {.classes = {{2, 1, 0, {0, 4}}}}},
  };
  const std::vector<codebook> books(3);
  for (const auto& c : cases) {
    EXPECT_EQ(ReadError<floor1>(c.header.Write(), books), c.valid ? "" : "vorbis: decoding error") << c.name;
  }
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

// The fields that the curve divides by, each at least 1, and every book in
// the list below the count and able to decode vectors (book 1 is scalar).
TEST(Floor0Test, HeaderFields) {
  const struct {
    const char* name;
    bool valid;
    int order, rate, barkMapSize;
    std::vector<int> books;
  } cases[] = {
      {"smallest", true, 1, 1, 1, {0}},
      {"order 0", false, 0, 1, 1, {0}},
      {"rate 0", false, 1, 0, 1, {0}},
      {"map size 0", false, 1, 1, 0, {0}},
      {"largest", true, 255, 65535, 65535, std::vector<int>(16, 2)},
      {"book past the count", false, 2, 8000, 32, {3}},
      {"scalar book", false, 2, 8000, 32, {1}},
      {"later book past the count", false, 2, 8000, 32, {0, 2, 3}},
  };
  codebook vectors;
  vectors.dimensions = 1;
  vectors.values = {0.5f};
  const codebook books[] = {vectors, codebook{}, vectors};
  for (const auto& c : cases) {
    BitWriter w;
    w.Put(c.order, 8).Put(c.rate, 16).Put(c.barkMapSize, 16).Put(6, 6).Put(30, 8).Put(c.books.size() - 1, 4);
    for (int book : c.books) w.Put(book, 8);
    EXPECT_EQ(ReadError<floor0>(w.Data(), books), c.valid ? "" : "vorbis: decoding error") << c.name;
  }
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
