/*
 * Pins the scalar helpers' edge behaviour: NaN propagation and signed-zero order in Min and Max,
 * Clamp's bounds and NaN pass-through, Abs on the sign bit, and the exact rounded results of the
 * double-evaluated trigonometric functions and DegToRad.
 */
#include "math32/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace math32 {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct MinMaxCase {
  float a, b, min, max;
};

// Signed zeros are compared by sign bit; NaN must come out as NaN.
void ExpectSame(float actual, float expected) {
  // EXPECT_EQ alone treats -0 and +0 as equal and NaN as unequal to itself, so each gets its own
  // check.
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << actual;
  } else {
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << actual;
  }
}

TEST(Scalar, MinAndMaxPropagateNaNAndOrderSignedZeros) {
  const MinMaxCase cases[] = {
      {1, 2, 1, 2},
      {2, 1, 1, 2},
      {-3, -3, -3, -3},
      {-0.0f, 0.0f, -0.0f, 0.0f},
      {0.0f, -0.0f, -0.0f, 0.0f},
      {kNaN, 1, kNaN, kNaN},
      {1, kNaN, kNaN, kNaN},
      {-kInf, kNaN, kNaN, kNaN},
      {kInf, -kInf, -kInf, kInf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "Min/Max(" << c.a << ", " << c.b << ")");
    ExpectSame(Min(c.a, c.b), c.min);
    ExpectSame(Max(c.a, c.b), c.max);
  }
}

TEST(Scalar, Clamp) {
  struct Case {
    float x, want;
  };
  // With bounds -1 and 1 the ends come back as they are, and NaN fails both comparisons in Clamp,
  // so it is returned unchanged.
  const Case cases[] = {{-2, -1}, {-1, -1}, {0.5f, 0.5f}, {1, 1}, {7, 1}, {kNaN, kNaN}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    ExpectSame(Clamp(c.x, -1, 1), c.want);
  }
}

TEST(Scalar, AbsClearsTheSignBit) {
  ExpectSame(Abs(-0.0f), 0.0f);
  ExpectSame(Abs(-2.5f), 2.5f);
  // -kNaN has its sign bit set; Abs must clear it even though NaN compares unequal to everything.
  EXPECT_FALSE(std::signbit(Abs(-kNaN)));
}

TEST(Scalar, FunctionsRoundTheDoubleResult) {
  // The half of single-precision π is not π/2 exactly, so its cosine is not 0.
  EXPECT_EQ(Cos(Pi * 0.5f), -4.3711388e-08f);
  EXPECT_EQ(Sin(Pi * 0.5f), 1.0f);
  EXPECT_EQ(Asin(1), static_cast<float>(M_PI / 2));
  EXPECT_EQ(Atan2(1, -1), static_cast<float>(3 * M_PI / 4));
  EXPECT_EQ(DegToRad(180), Pi);
  EXPECT_EQ(DegToRad(90), static_cast<float>(M_PI / 2));
}

}  // namespace
}  // namespace math32
