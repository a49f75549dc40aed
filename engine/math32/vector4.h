// Four 32-bit floats: a homogeneous point (W 1) or direction (W 0).
#pragma once

#include "math32/vector3.h"

namespace math32 {

struct Matrix4;

struct Vector4 {
  float X = 0;
  float Y = 0;
  float Z = 0;
  float W = 0;

  void SetVector3(const Vector3& v, float w) {
    X = v.X;
    Y = v.Y;
    Z = v.Z;
    W = w;
  }

  // The full product m × (X, Y, Z, W).
  void ApplyMatrix4(const Matrix4& m);
};

}  // namespace math32
