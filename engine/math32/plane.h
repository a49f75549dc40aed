// The plane normal·p + constant = 0; points with a positive distance lie on
// the normal's side.
#pragma once

#include "math32/vector3.h"

namespace math32 {

class Plane {
 public:
  void SetComponents(float x, float y, float z, float w) {
    normal_.Set(x, y, z);
    constant_ = w;
  }

  // Scales normal and constant alike so the normal has unit length; a zero
  // normal gives infinities or NaN.
  void Normalize();

  float DistanceToPoint(const Vector3& p) const { return normal_.Dot(p) + constant_; }

  const Vector3& Normal() const { return normal_; }
  float Constant() const { return constant_; }

 private:
  Vector3 normal_;
  float constant_ = 0;
};

}  // namespace math32
