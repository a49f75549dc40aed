// 3×3 matrix of 32-bit floats in column-major order (element 3·column + row);
// the normal matrix of a model-view matrix. Set takes its arguments row by row.
#pragma once

#include <array>
#include <cstddef>

#include "math32/math.h"

namespace math32 {

struct Matrix4;

struct Matrix3 {
  // A default matrix is the identity.
  std::array<float, 9> Elements = {1, 0, 0, 0, 1, 0, 0, 0, 1};

  float& operator[](std::size_t i) { return Elements[i]; }
  const float& operator[](std::size_t i) const { return Elements[i]; }

  void Set(float a11, float a12, float a13,  //
           float a21, float a22, float a23,  //
           float a31, float a32, float a33);
  void Identity();
  void Transpose();
  // The upper-left 3×3 block of m.
  void SetFromMatrix4(const Matrix4& m);
  // Inverse of src, which may be the receiver; a singular src leaves the
  // identity and gives "cannot invert matrix".
  [[nodiscard]] Error GetInverse(const Matrix3& src);
  // Inverse transpose of m's 3×3 block; the identity when that is singular.
  void GetNormalMatrix(const Matrix4& m);
};

}  // namespace math32
