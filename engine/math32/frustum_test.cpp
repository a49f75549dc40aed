/*
 * Tests Plane normalisation and distance, the order and values of the planes SetFromMatrix derives
 * from a known projection, and IntersectsBox on boxes inside, straddling, touching and outside the
 * frustum, including a corner case and NaN or inverted boxes, first in camera space and then
 * through a projection × view product.
 */
#include "math32/frustum.h"

#include <gtest/gtest.h>

#include <limits>

#include "math32/box3.h"
#include "math32/math.h"
#include "math32/matrix4.h"
#include "math32/plane.h"
#include "math32/quaternion.h"
#include "math32/test_support.h"

namespace math32 {
namespace {

constexpr float kMax = std::numeric_limits<float>::max();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kHalfSqrt2 = 0.70710677f;

TEST(Plane, NormalizeAndDistance) {
  Plane plane;
  // (0, 3, 4) has length 5, so normalising gives (0, 0.6, 0.8) and constant 2; (1, 1, 1) is then
  // 0.6 + 0.8 + 2 = 3.4 from the plane, and (0, -1.2, -1.6) lies on it.
  plane.SetComponents(0, 3, 4, 10);
  plane.Normalize();
  EXPECT_TRUE(Near(plane.Normal(), Vector3{0, 0.6f, 0.8f}, 1e-7f));
  EXPECT_FLOAT_EQ(plane.Constant(), 2);
  EXPECT_FLOAT_EQ(plane.DistanceToPoint(Vector3{1, 1, 1}), 3.4f);
  EXPECT_FLOAT_EQ(plane.DistanceToPoint(Vector3{0, -1.2f, -1.6f}), 0);
}

// 90° field of view from z = -1 to z = -3, camera at the origin.
Matrix4 Projection() {
  Matrix4 m;
  m.MakeFrustum(-1, 1, -1, 1, 1, 3);
  return m;
}

TEST(Frustum, PlanesComeFromTheRowsOfTheMatrix) {
  struct Case {
    const char* side;
    Vector3 normal;
    float constant;
  };
  // Listed in Planes() order; the four side planes pass through the camera at the origin, hence
  // constant 0, while far and near are z = -3 and z = -1 with normals pointing inward.
  const Case cases[] = {
      {"right", {-kHalfSqrt2, 0, -kHalfSqrt2}, 0}, {"left", {kHalfSqrt2, 0, -kHalfSqrt2}, 0},
      {"bottom", {0, kHalfSqrt2, -kHalfSqrt2}, 0}, {"top", {0, -kHalfSqrt2, -kHalfSqrt2}, 0},
      {"far", {0, 0, 1}, 3},                       {"near", {0, 0, -1}, -1},
  };
  const Frustum frustum = NewFrustumFromMatrix(Projection());
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(cases[i].side);
    EXPECT_TRUE(Near(frustum.Planes()[i].Normal(), cases[i].normal, 1e-7f));
    EXPECT_NEAR(frustum.Planes()[i].Constant(), cases[i].constant, 1e-7f);
  }
}

struct BoxCase {
  const char* what;
  Box3 box;
  bool intersects;
};

void ExpectIntersections(const Frustum& frustum, std::initializer_list<BoxCase> cases) {
  for (const auto& c : cases) EXPECT_EQ(frustum.IntersectsBox(c.box), c.intersects) << c.what;
}

// The box of a geometry without positions, placed in the world with scale 2.
Box3 PlacedSentinel() {
  Box3 box{{kMax, kMax, kMax}, {-kMax, -kMax, -kMax}};
  Matrix4 world;
  world.Compose(Vector3{0, 0, -2}, Quaternion{}, Vector3{2, 2, 2});
  box.ApplyMatrix4(world);
  return box;
}

TEST(Frustum, IntersectsBox) {
  const Frustum frustum = NewFrustumFromMatrix(Projection());
  // The corner case passes every plane: its point farthest along the right normal, x = 3.2 and z =
  // -3.8, is 0.42 inside, and its farthest along the far normal, z = -2.8, is 0.2 inside, though
  // the box is outside. Touching at z = -3 gives distance 0, which is not below 0.
  ExpectIntersections(frustum, {
      {"inside", {{-0.1f, -0.1f, -2.1f}, {0.1f, 0.1f, -1.9f}}, true},
      {"enclosing the frustum", {{-9, -9, -9}, {9, 9, 9}}, true},
      {"crossing the near plane", {{-0.1f, -0.1f, -2}, {0.1f, 0.1f, 0}}, true},
      {"crossing the right plane", {{1, 0, -2.5f}, {3, 0.1f, -1.5f}}, true},
      {"touching the far plane", {{-0.1f, -0.1f, -4}, {0.1f, 0.1f, -3}}, true},
      {"behind the far plane", {{-0.1f, -0.1f, -5}, {0.1f, 0.1f, -3.01f}}, false},
      {"behind the camera", {{-0.1f, -0.1f, 0}, {0.1f, 0.1f, 0.5f}}, false},
      {"right of it", {{10, 0, -2}, {11, 1, -1.5f}}, false},
      {"above it", {{0, 5, -2}, {1, 6, -1.5f}}, false},
      // Outside, but past a corner and not wholly behind any one plane.
      {"beyond the right far corner", {{3.2f, -0.5f, -3.8f}, {4.2f, 0.5f, -2.8f}}, true},
      {"behind the camera with a NaN corner", {{kNaN, 0, 5}, {0, 0, 6}}, true},
      {"sentinel after a transform", PlacedSentinel(), true},
  });
}

TEST(Frustum, FromProjectionTimesView) {
  // Camera at (5, 0, 0) facing the origin: its view matrix is the inverse of its world matrix.
  Quaternion facing;
  facing.SetFromEuler(Vector3{0, Pi / 2, 0});
  Matrix4 world, view, projectionView;
  world.Compose(Vector3{5, 0, 0}, facing, Vector3{1, 1, 1});
  // GetInverse gives an empty Error on success, so ASSERT_FALSE requires an invertible world
  // matrix.
  ASSERT_FALSE(view.GetInverse(world));
  projectionView.MultiplyMatrices(Projection(), view);
  const Frustum frustum = NewFrustumFromMatrix(projectionView);
  // Seen from x = 5 looking toward -x, the box at x = 3 is 2 units ahead, between near 1 and far
  // 3; the origin is 5 ahead, past far; x from 6 to 7 is behind.
  ExpectIntersections(frustum, {
      {"in view", {{2.9f, -0.1f, -0.1f}, {3.1f, 0.1f, 0.1f}}, true},
      {"behind the camera", {{6, -0.1f, -0.1f}, {7, 0.1f, 0.1f}}, false},
      {"at the origin, beyond the far plane", {{-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}}, false},
  });
}

}  // namespace
}  // namespace math32
