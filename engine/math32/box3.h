// Axis-aligned box between two corners. Min greater than Max on some axis
// is an empty box, which no operation treats apart.
#pragma once

#include "math32/vector3.h"

namespace math32 {

struct Matrix4;

struct Box3 {
  Vector3 Min;
  Vector3 Max;

  void ExpandByPoint(const Vector3& p) {
    Min.Min(p);
    Max.Max(p);
  }

  // The tight axis-aligned box of the box transformed by the affine m (its
  // fourth row is ignored). NaN propagates.
  void ApplyMatrix4(const Matrix4& m);
};

}  // namespace math32
