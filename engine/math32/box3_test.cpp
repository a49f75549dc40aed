/*
 * Checks Box3 against worked boxes. It grows a box from the sentinel that a geometry without
 * positions reports, and applies ApplyMatrix4 under rotation, under mirroring with scale and
 * translation, under overflow to infinity and with a NaN element.
 */
#include "math32/box3.h"

#include <gtest/gtest.h>

#include <limits>

#include "math32/math.h"
#include "math32/matrix4.h"
#include "math32/quaternion.h"
#include "math32/test_support.h"

namespace math32 {
namespace {

constexpr float kMax = std::numeric_limits<float>::max();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The box a geometry without positions reports.
Box3 Sentinel() { return Box3{{kMax, kMax, kMax}, {-kMax, -kMax, -kMax}}; }

TEST(Box3, ExpandByPointFromTheSentinel) {
  Box3 box = Sentinel();
  for (const Vector3& p : {Vector3{1, -2, 3}, Vector3{-1, 5, 0}, Vector3{0, 0, 4}}) box.ExpandByPoint(p);
  EXPECT_TRUE(Near(box.Min, Vector3{-1, -2, 0}));
  EXPECT_TRUE(Near(box.Max, Vector3{1, 5, 4}));
}

TEST(Box3, ApplyMatrix4GivesTheTightBox) {
  struct Case {
    const char* what;
    Matrix4 m;
    Box3 box, want;
  };
  Quaternion eighthAboutZ;
  eighthAboutZ.SetFromEuler(Vector3{0, 0, Pi / 4});
  Matrix4 rotation, mirrorAndMove, scaleTwo, withNaN;
  rotation.MakeRotationFromQuaternion(eighthAboutZ);
  // Position (10, 20, 30), scale (-1, 2, 1): x 1..4 mirrors to -4..-1 and moves to 6..9, y 2..5
  // doubles to 4..10 and moves to 24..30, and z moves to 33..36.
  mirrorAndMove.Compose(Vector3{10, 20, 30}, Quaternion{}, Vector3{-1, 2, 1});
  // Each product 2 × ±kMax overflows to ±infinity, so every axis spans -inf to +inf.
  scaleTwo.Compose(Vector3{1, 1, 1}, Quaternion{}, Vector3{2, 2, 2});
  // Only output x reads this element, so y and z keep -1..1.
  withNaN[0] = kNaN;
  const Box3 unit{{-1, -1, -1}, {1, 1, 1}};
  const Case cases[] = {
      {"45 degrees about Z", rotation, unit, {{-1.4142135f, -1.4142135f, -1}, {1.4142135f, 1.4142135f, 1}}},
      {"mirrored, scaled and moved", mirrorAndMove, {{1, 2, 3}, {4, 5, 6}}, {{6, 24, 33}, {9, 30, 36}}},
      // An empty box does not stay empty: it becomes the infinite box.
      {"sentinel scaled by 2", scaleTwo, Sentinel(), {{-kInf, -kInf, -kInf}, {kInf, kInf, kInf}}},
      {"NaN element", withNaN, unit, {{kNaN, -1, -1}, {kNaN, 1, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Box3 box = c.box;
    box.ApplyMatrix4(c.m);
    EXPECT_TRUE(Near(box.Min, c.want.Min, 1e-6f));
    EXPECT_TRUE(Near(box.Max, c.want.Max, 1e-6f));
  }
}

}  // namespace
}  // namespace math32
