// The six clip planes of a projection × view matrix, inner side positive.
#pragma once

#include <array>

#include "math32/plane.h"

namespace math32 {

struct Box3;
struct Matrix4;

class Frustum {
 public:
  void SetFromMatrix(const Matrix4& m);

  // False only when the box lies wholly behind one of the planes; a box
  // touching or straddling a plane, or near a corner of the frustum but
  // behind none of the planes, counts as inside.
  bool IntersectsBox(const Box3& box) const;

  // In order: right, left, bottom, top, far, near.
  const std::array<Plane, 6>& Planes() const { return planes_; }

 private:
  std::array<Plane, 6> planes_;
};

Frustum NewFrustumFromMatrix(const Matrix4& m);

}  // namespace math32
