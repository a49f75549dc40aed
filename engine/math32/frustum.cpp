/*
 * Derives the six planes of a frustum from a combined projection matrix and tests axis-aligned
 * boxes against them; SetFromMatrix must run before IntersectsBox, and NewFrustumFromMatrix does
 * both construction and setup in one call.
 */
#include "math32/frustum.h"

#include "math32/box3.h"
#include "math32/matrix4.h"

namespace math32 {

void Frustum::SetFromMatrix(const Matrix4& m) {
  // Row k of m is (m[k], m[4 + k], m[8 + k], m[12 + k]); each plane is row 4
  // plus or minus another row.
  struct Side {
    int row;
    float sign;
  };
  constexpr Side sides[6] = {{0, -1}, {0, 1}, {1, 1}, {1, -1}, {2, -1}, {2, 1}};
  for (int i = 0; i < 6; ++i) {
    const Side side = sides[i];
    // Row 3 of column c plus or minus the chosen row; with MakeFrustum(-1, 1, -1, 1, 1, 3) the
    // right plane is (0, 0, -1, 0) - (1, 0, 0, 0) = (-1, 0, -1, 0), normalised to (-0.707, 0,
    // -0.707) with constant 0.
    auto component = [&](int c) { return m[4 * c + 3] + side.sign * m[4 * c + side.row]; };
    planes_[i].SetComponents(component(0), component(1), component(2), component(3));
    planes_[i].Normalize();
  }
}

bool Frustum::IntersectsBox(const Box3& box) const {
  for (const Plane& plane : planes_) {
    const Vector3& n = plane.Normal();
    // nearest is the corner with the least signed distance and farthest the one with the greatest;
    // once farthest is behind the plane, so is the whole box.
    const Vector3 nearest{n.X > 0 ? box.Min.X : box.Max.X, n.Y > 0 ? box.Min.Y : box.Max.Y,
                          n.Z > 0 ? box.Min.Z : box.Max.Z};
    const Vector3 farthest{n.X > 0 ? box.Max.X : box.Min.X, n.Y > 0 ? box.Max.Y : box.Min.Y,
                           n.Z > 0 ? box.Max.Z : box.Min.Z};
    // A NaN distance compares false, so a NaN corner never lets a plane reject the box.
    if (plane.DistanceToPoint(nearest) < 0 && plane.DistanceToPoint(farthest) < 0) return false;
  }
  return true;
}

Frustum NewFrustumFromMatrix(const Matrix4& m) {
  Frustum frustum;
  frustum.SetFromMatrix(m);
  return frustum;
}

}  // namespace math32
