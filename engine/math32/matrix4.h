// 4×4 matrix of 32-bit floats in column-major order (element 4·column + row),
// the layout OpenGL takes as it is. Set takes its arguments row by row.
// Operations change the matrix in place.
#pragma once

#include <array>
#include <cstddef>

#include "math32/math.h"

namespace math32 {

struct Quaternion;
struct Vector3;

struct Matrix4 {
  // A default matrix is the identity.
  std::array<float, 16> Elements = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& operator[](std::size_t i) { return Elements[i]; }
  const float& operator[](std::size_t i) const { return Elements[i]; }

  void Set(float a11, float a12, float a13, float a14,  //
           float a21, float a22, float a23, float a24,  //
           float a31, float a32, float a33, float a34,  //
           float a41, float a42, float a43, float a44);
  void Identity();
  // The translation column; nothing else changes.
  void SetPosition(const Vector3& v);
  // Rotation of q, taken as a unit quaternion; no translation.
  void MakeRotationFromQuaternion(const Quaternion& q);
  // a × b; either may be the receiver itself.
  void MultiplyMatrices(const Matrix4& a, const Matrix4& b);
  void MultiplyScalar(float s);
  float Determinant() const;
  // Inverse of src, which may be the receiver; a singular src leaves the
  // identity and gives "cannot invert matrix".
  [[nodiscard]] Error GetInverse(const Matrix4& src);
  // Scales the first three columns by v.X, v.Y, v.Z.
  void Scale(const Vector3& v);
  void Compose(const Vector3& position, const Quaternion& q, const Vector3& scale);
  // Splits the matrix into translation, rotation and scale; a reflection
  // always lands on scale.X.
  const Matrix4& Decompose(Vector3& position, Quaternion& q, Vector3& scale) const;
  // OpenGL's perspective and orthographic projections (note top before
  // bottom in the latter); equal bounds give infinities or NaN.
  void MakeFrustum(float left, float right, float bottom, float top, float zNear, float zFar);
  void MakeOrthographic(float left, float right, float top, float bottom, float zNear, float zFar);
};

inline Matrix4 NewMatrix4() { return Matrix4{}; }

}  // namespace math32
