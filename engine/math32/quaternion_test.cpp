#include "math32/quaternion.h"

#include <gtest/gtest.h>

#include <random>

#include "math32/math.h"
#include "math32/matrix4.h"
#include "math32/test_support.h"
#include "math32/vector3.h"

namespace math32 {
namespace {

constexpr float kHalfSqrt2 = 0.70710677f;

TEST(Quaternion, DefaultIsTheIdentity) { EXPECT_TRUE(Near(Quaternion{}, Quaternion{0, 0, 0, 1})); }

TEST(Quaternion, SetFromEuler) {
  struct Case {
    Vector3 euler;
    Quaternion want;
    float tolerance;
  };
  const float h = Sin(0.25f), c = Cos(0.25f);
  const Case cases[] = {
      {{0, 0, Pi / 2}, {0, 0, kHalfSqrt2, kHalfSqrt2}, 0},
      // Half of the single-precision π is not π/2, so W is not quite 0.
      {{Pi, 0, 0}, {1, 0, 0, -4.3711388e-08f}, 0},
      {{0, 0.5f, 0}, {0, h, 0, c}, 0},
      // qz·qy·qx of 90° about X, then 90° about Z.
      {{Pi / 2, 0, Pi / 2}, {0.5f, 0.5f, 0.5f, 0.5f}, 1e-7f},
  };
  for (const auto& k : cases) {
    Quaternion q;
    q.SetFromEuler(k.euler);
    EXPECT_TRUE(Near(q, k.want, k.tolerance)) << k.euler.X << " " << k.euler.Y << " " << k.euler.Z;
  }
}

TEST(Quaternion, EulerRotatesAboutXFirstThenYThenZ) {
  struct Case {
    Vector3 euler, from, to;
  };
  const Case cases[] = {
      {{0, 0, Pi / 2}, {1, 0, 0}, {0, 1, 0}},
      // (0, 1, 0) turned about X becomes (0, 0, 1), which Y turns to (1, 0, 0).
      {{Pi / 2, Pi / 2, 0}, {0, 1, 0}, {1, 0, 0}},
      // (1, 0, 0) turned about Y becomes (0, 0, -1), which Z leaves alone.
      {{0, Pi / 2, Pi / 2}, {1, 0, 0}, {0, 0, -1}},
  };
  for (const auto& c : cases) {
    Quaternion q;
    q.SetFromEuler(c.euler);
    Vector3 v = c.from;
    v.ApplyQuaternion(q);
    EXPECT_TRUE(Near(v, c.to, 1e-6f)) << c.euler.X << " " << c.euler.Y << " " << c.euler.Z;
  }
}

TEST(Quaternion, SetFromRotationMatrixTakesEachBranch) {
  struct Case {
    const char* what;
    float m11, m12, m21, m22, m33;
    Quaternion want;
  };
  // Diagonal inputs that are not rotations tell the branches apart: each
  // branch puts 0.25·s into a different component.
  const Case cases[] = {
      {"positive trace: 90 degrees about Z", 0, -1, 1, 0, 1, {0, 0, kHalfSqrt2, kHalfSqrt2}},
      {"m11 largest: 180 degrees about X", 1, 0, 0, -1, -1, {1, 0, 0, 0}},
      {"m22 largest: 180 degrees about Y", -1, 0, 0, 1, -1, {0, 1, 0, 0}},
      {"m33 largest: 180 degrees about Z", -1, 0, 0, -1, 1, {0, 0, 1, 0}},
      {"trace exactly 0 is not positive", 1, 0, 0, 0, -1, {0.8660254f, 0, 0, 0}},
      {"m11 equal to m22 goes on", 0, 0, 0, 0, -1, {0, kHalfSqrt2, 0, 0}},
      {"m22 equal to m33 goes on", -1, 0, 0, 0, 0, {0, 0, kHalfSqrt2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix4 m;
    m.Set(c.m11, c.m12, 0, 0,  //
          c.m21, c.m22, 0, 0,  //
          0, 0, c.m33, 0,      //
          0, 0, 0, 1);
    Quaternion q;
    q.SetFromRotationMatrix(m);
    EXPECT_TRUE(Near(q, c.want, 1e-7f));
  }
}

TEST(Quaternion, RoundTripsThroughTheRotationMatrix) {
  std::mt19937 rng(109);
  for (int i = 0; i < 200; ++i) {
    const Quaternion q = RandomUnitQuaternion(rng);
    Matrix4 m;
    m.MakeRotationFromQuaternion(q);
    Quaternion back;
    back.SetFromRotationMatrix(m);
    // q and -q are the same rotation.
    if (back.X * q.X + back.Y * q.Y + back.Z * q.Z + back.W * q.W < 0) {
      back.Set(-back.X, -back.Y, -back.Z, -back.W);
    }
    ASSERT_TRUE(Near(back, q, 1e-5f)) << "case " << i;
  }
}

}  // namespace
}  // namespace math32
