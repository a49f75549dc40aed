/*
 * Tests Vector3, and Vector4's full product, against hand-worked values. It covers setting by
 * name, with the aborting path run in a child process, as well as length and dot, and Min and Max
 * with NaN and signed zeros. It also checks affine against full matrix products, and the rotation
 * conversions against one another over seeded random inputs and at the Y poles. Near compares
 * component by component; a tolerance of 0 means exact, and NaN matches NaN.
 */
#include "math32/vector3.h"

#include <gtest/gtest.h>

#include <csignal>
#include <limits>
#include <random>

#include "math32/math.h"
#include "math32/matrix4.h"
#include "math32/quaternion.h"
#include "math32/test_support.h"
#include "math32/vector4.h"
#include "testsupport/child.h"

namespace math32 {
namespace {

// A quiet NaN for the cases where NaN must pass through unchanged, which Near accepts only against
// another NaN.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Vector3, SetByNameAcceptsEitherCase) {
  struct Case {
    const char* name;
    Vector3 want;
  };
  const Case cases[] = {
      {"x", {7, 0, 0}}, {"X", {7, 0, 0}}, {"y", {0, 7, 0}},
      {"Y", {0, 7, 0}}, {"z", {0, 0, 7}}, {"Z", {0, 0, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Vector3 v;
    v.SetByName(c.name, 7);
    EXPECT_TRUE(Near(v, c.want));
  }
}

TEST(Vector3, SetByNameAbortsOnOtherNames) {
  // Each bad name aborts, so each runs in its own child. "x " shows names are not trimmed, and ""
  // shows an empty view matches nothing.
  for (const std::string name : {"w", "", "xx", "x "}) {
    const auto child = testsupport::RunInChild([&] {
      Vector3 v;
      v.SetByName(name, 1);
    });
    EXPECT_EQ(child.signal, SIGABRT) << '"' << name << '"';
    // The expected output is exactly the prefix, the name's bytes and one newline on standard
    // output.
    EXPECT_EQ(child.output, "Invalid Vector3 component name: " + name + "\n");
  }
}

TEST(Vector3, LengthAndDot) {
  const Vector3 v{3, 4, 12};
  // 9 + 16 + 144 = 169, so the length is exactly 13 in floats. The dot product is 3 − 8 + 6 = 1.
  EXPECT_EQ(v.Length(), 13);
  EXPECT_EQ(v.Dot(Vector3{1, -2, 0.5f}), 1);
}

TEST(Vector3, MinMaxTakeOnlyStrictlySmallerOrGreater) {
  struct Case {
    Vector3 receiver, other, min, max;
  };
  const Case cases[] = {
      {{1, 5, -2}, {3, 4, -2}, {1, 4, -2}, {3, 5, -2}},
      // NaN in the other vector, and NaN in the receiver, are both kept.
      {{1, 2, 3}, {kNaN, kNaN, kNaN}, {1, 2, 3}, {1, 2, 3}},
      {{kNaN, 2, 3}, {0, 2, 3}, {kNaN, 2, 3}, {kNaN, 2, 3}},
  };
  for (const auto& c : cases) {
    // Both copies start from the receiver, so Min and Max see the same input.
    Vector3 min = c.receiver, max = c.receiver;
    min.Min(c.other);
    max.Max(c.other);
    EXPECT_TRUE(Near(min, c.min));
    EXPECT_TRUE(Near(max, c.max));
  }
  // Equal signed zeros: the receiver's sign stays.
  Vector3 zero{0.0f, 0.0f, 0.0f};
  // −0 < 0 is false, so Min keeps the receiver's +0.
  zero.Min(Vector3{-0.0f, -0.0f, -0.0f});
  EXPECT_FALSE(std::signbit(zero.X));
}

TEST(Vector3, ApplyMatrix4IgnoresTheProjectiveRow) {
  Matrix4 projection;
  projection.MakeFrustum(-1, 1, -1, 1, 1, 3);
  Vector3 v{1, 2, -2};
  v.ApplyMatrix4(projection);
  // Clip-space w would be 2; the point is not divided by it.
  EXPECT_TRUE(Near(v, Vector3{1, 2, 1}));

  Matrix4 affine;
  affine.Set(1, 2, 3, 10,  //
             4, 5, 6, 20,  //
             7, 8, 9, 30,  //
             5, 5, 5, 5);
  Vector3 p{1, -1, 2};
  p.ApplyMatrix4(affine);
  // For (1, −1, 2): 1 − 2 + 6 + 10 = 15, 4 − 5 + 12 + 20 = 31 and 7 − 8 + 18 + 30 = 47. The row 5
  // 5 5 5 plays no part.
  EXPECT_TRUE(Near(p, Vector3{15, 31, 47}));
}

TEST(Vector4, ApplyMatrix4IsTheFullProduct) {
  Matrix4 m;
  m.Set(1, 2, 3, 10,  //
        4, 5, 6, 20,  //
        7, 8, 9, 30,  //
        1, 0, 2, 4);
  struct Case {
    float w;
    Vector4 want;
  };
  // W 0 is a direction: the translation column drops out.
  const Case cases[] = {{1, {15, 31, 47, 9}}, {0, {5, 11, 17, 5}}};
  // The fourth row (1, 0, 2, 4) gives W = 1 + 0 + 4 + 4·w, which is 9 for a point and 5 for a
  // direction.
  for (const auto& c : cases) {
    Vector4 v;
    v.SetVector3(Vector3{1, -1, 2}, c.w);
    v.ApplyMatrix4(m);
    EXPECT_TRUE(Near(v, c.want)) << "w " << c.w;
  }
}

TEST(Vector3, SetFromMatrixPosition) {
  Matrix4 m;
  // Set takes rows, so the fourth entry of each row, 4, 8 and 12, is the translation read from
  // m[12], m[13] and m[14].
  m.Set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  Vector3 v;
  v.SetFromMatrixPosition(m);
  EXPECT_TRUE(Near(v, Vector3{4, 8, 12}));
}

TEST(Vector3, ApplyQuaternionAgreesWithTheRotationMatrix) {
  // The fixed seed makes failures repeat. A tolerance of 1e-4 allows for coordinates up to 10 in
  // magnitude.
  std::mt19937 rng(108);
  std::uniform_real_distribution<float> coordinate(-10, 10);
  for (int i = 0; i < 100; ++i) {
    const Quaternion q = RandomUnitQuaternion(rng);
    const Vector3 v{coordinate(rng), coordinate(rng), coordinate(rng)};
    Matrix4 m;
    m.MakeRotationFromQuaternion(q);
    Vector3 byQuaternion = v, byMatrix = v;
    byQuaternion.ApplyQuaternion(q);
    byMatrix.ApplyMatrix4(m);
    ASSERT_TRUE(Near(byQuaternion, byMatrix, 1e-4f)) << "case " << i;
  }
}

TEST(Vector3, SetFromRotationMatrixAtTheYPoles) {
  struct Case {
    const char* what;
    float m13;
    Vector3 want;
  };
  // With m13 at ±1 (or NaN) the angle about X comes from m32 and m22 alone.
  const Case cases[] = {
      {"+90 degrees about Y", 1, {Pi / 4, static_cast<float>(M_PI / 2), 0}},
      {"-90 degrees about Y", -1, {Pi / 4, static_cast<float>(-M_PI / 2), 0}},
      {"NaN", kNaN, {Pi / 4, kNaN, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix4 m;
    // The 9s in m12 and m23 would skew the regular branch. The pole branch reads only m32 = 1 and
    // m22 = 1, giving X = atan2(1, 1) = π/4.
    m.Set(0.5f, 9, c.m13, 0,  //
          0, 1, 9, 0,         //
          0, 1, 0.5f, 0,      //
          0, 0, 0, 1);
    Vector3 v;
    v.SetFromRotationMatrix(m);
    EXPECT_TRUE(Near(v, c.want, 1e-7f));
  }
}

TEST(Vector3, SetFromRotationMatrixReadsTheXYZProduct) {
  // Rx(a)·Ry(b)·Rz(c) built by hand decomposes into (a, b, c).
  const float a = 0.3f, b = -0.6f, c = 1.1f;
  Matrix4 rx, ry, rz, m;
  rx.Set(1, 0, 0, 0, 0, Cos(a), -Sin(a), 0, 0, Sin(a), Cos(a), 0, 0, 0, 0, 1);
  ry.Set(Cos(b), 0, Sin(b), 0, 0, 1, 0, 0, -Sin(b), 0, Cos(b), 0, 0, 0, 0, 1);
  rz.Set(Cos(c), -Sin(c), 0, 0, Sin(c), Cos(c), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  // The product is Rx·Ry·Rz, the order SetFromRotationMatrix decomposes. b = −0.6 keeps |m13| =
  // sin 0.6 ≈ 0.565 well off the poles.
  m.MultiplyMatrices(rx, ry);
  m.MultiplyMatrices(m, rz);
  Vector3 v;
  v.SetFromRotationMatrix(m);
  EXPECT_TRUE(Near(v, Vector3{a, b, c}, 1e-6f));
}

TEST(Vector3, SingleAxisEulerAnglesSurviveTheQuaternion) {
  // Only single-axis angles are used, since the two conversions multiply axes in opposite orders.
  // 3.0 and 3.1 stay below π, so atan2 returns them unwrapped, and −1.5 stays short of the Y pole.
  const Vector3 angles[] = {
      {0.3f, 0, 0}, {-2.5f, 0, 0}, {3.0f, 0, 0}, {0, 0.7f, 0}, {0, -1.5f, 0},
      {0, 0, 1.0f}, {0, 0, -3.0f}, {0, 0, 3.1f}, {0, 0, 0},
  };
  for (const Vector3& v : angles) {
    Quaternion q;
    q.SetFromEuler(v);
    Vector3 back;
    // SetFromQuaternion must return the receiver itself.
    EXPECT_EQ(&back.SetFromQuaternion(q), &back);
    EXPECT_TRUE(Near(back, v, 2e-6f)) << v.X << " " << v.Y << " " << v.Z;
  }
}

}  // namespace
}  // namespace math32
