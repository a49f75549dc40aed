/*
 * Implements the 3×3 operations over the column-major Elements array; GetNormalMatrix chains
 * SetFromMatrix4, an in-place GetInverse and Transpose, so the upper-left block of a 4×4 becomes
 * its inverse transpose.
 */
#include "math32/matrix3.h"

#include <utility>

#include "math32/matrix4.h"

namespace math32 {

void Matrix3::Set(float a11, float a12, float a13, float a21, float a22, float a23, float a31, float a32,
                  float a33) {
  // Arguments come row by row and are stored column by column: a21 lands at index 1, a12 at index
  // 3.
  Elements = {a11, a21, a31, a12, a22, a32, a13, a23, a33};
}

void Matrix3::Identity() { Set(1, 0, 0, 0, 1, 0, 0, 0, 1); }

void Matrix3::Transpose() {
  std::swap(Elements[1], Elements[3]);
  std::swap(Elements[2], Elements[6]);
  std::swap(Elements[5], Elements[7]);
}

void Matrix3::SetFromMatrix4(const Matrix4& m) {
  Set(m[0], m[4], m[8],  //
      m[1], m[5], m[9],  //
      m[2], m[6], m[10]);
}

Error Matrix3::GetInverse(const Matrix3& src) {
  // Every source element is read into a local before Elements is written, which is what lets src
  // be the receiver.
  const float s11 = src[0], s21 = src[1], s31 = src[2];
  const float s12 = src[3], s22 = src[4], s32 = src[5];
  const float s13 = src[6], s23 = src[7], s33 = src[8];
  const float t11 = s33 * s22 - s23 * s32;
  const float t12 = s13 * s32 - s33 * s12;
  const float t13 = s23 * s12 - s13 * s22;
  // Expansion along the first column; t11, t12 and t13 are the cofactors of s11, s21 and s31 and,
  // scaled by 1/det, also the inverse's first row.
  const float det = s11 * t11 + s21 * t12 + s31 * t13;
  if (det == 0) {
    Identity();
    return "cannot invert matrix";
  }
  const float k = 1 / det;
  Elements = {t11 * k, (s23 * s31 - s33 * s21) * k, (s32 * s21 - s22 * s31) * k,
              t12 * k, (s33 * s11 - s13 * s31) * k, (s31 * s12 - s32 * s11) * k,
              t13 * k, (s13 * s21 - s23 * s11) * k, (s22 * s11 - s12 * s21) * k};
  return std::nullopt;
}

void Matrix3::GetNormalMatrix(const Matrix4& m) {
  SetFromMatrix4(m);
  // A singular block has already left the identity, which is what we want.
  (void)GetInverse(*this);
  Transpose();
}

}  // namespace math32
