/*
 * Implements Matrix4 over the column-major Elements array, with At reading by row and column and
 * Cofactor building the signed 3×3 minors that Determinant and GetInverse share. MultiplyMatrices
 * and GetInverse copy their inputs before writing, so a source may be the receiver. Compose builds
 * a matrix from rotation, scale and position, and Decompose recovers them, putting any reflection
 * on scale.X.
 */
#include "math32/matrix4.h"

#include "math32/quaternion.h"
#include "math32/vector3.h"

namespace math32 {

namespace {

using Array16 = std::array<float, 16>;

// Element of row r, column c (both 0-based).
float At(const Array16& m, int r, int c) { return m[4 * c + r]; }

float Determinant3(float a11, float a12, float a13, float a21, float a22, float a23, float a31, float a32,
                   float a33) {
  return a11 * (a22 * a33 - a23 * a32) - a12 * (a21 * a33 - a23 * a31) + a13 * (a21 * a32 - a22 * a31);
}

// Signed determinant of m without row r and column c.
float Cofactor(const Array16& m, int r, int c) {
  // rows and cols hold the three indices left after dropping r and c; for r = 1, rows is {0, 2,
  // 3}.
  int rows[3], cols[3];
  for (int i = 0, n = 0; i < 4; ++i) {
    if (i != r) rows[n++] = i;
  }
  for (int i = 0, n = 0; i < 4; ++i) {
    if (i != c) cols[n++] = i;
  }
  auto e = [&](int i, int j) { return At(m, rows[i], cols[j]); };
  const float minor = Determinant3(e(0, 0), e(0, 1), e(0, 2), e(1, 0), e(1, 1), e(1, 2), e(2, 0), e(2, 1), e(2, 2));
  return (r + c) % 2 == 0 ? minor : -minor;
}

}  // namespace

void Matrix4::Set(float a11, float a12, float a13, float a14, float a21, float a22, float a23, float a24,
                  float a31, float a32, float a33, float a34, float a41, float a42, float a43, float a44) {
  Elements = {a11, a21, a31, a41, a12, a22, a32, a42, a13, a23, a33, a43, a14, a24, a34, a44};
}

void Matrix4::Identity() { Set(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1); }

void Matrix4::SetPosition(const Vector3& v) {
  Elements[12] = v.X;
  Elements[13] = v.Y;
  Elements[14] = v.Z;
}

void Matrix4::MakeRotationFromQuaternion(const Quaternion& q) {
  const float x = q.X, y = q.Y, z = q.Z, w = q.W;
  const float x2 = x + x, y2 = y * 2, z2 = z * 2;
  const float xx = x * x2, xy = x * y2, xz = x * z2;
  const float yy = y * y2, yz = y * z2, zz = z * z2;
  const float wx = w * x2, wy = w * y2, wz = w * z2;
  Set(1 - (yy + zz), xy - wz, xz + wy, 0,  //
      xy + wz, 1 - (xx + zz), yz - wx, 0,  //
      xz - wy, yz + wx, 1 - (xx + yy), 0,  //
      0, 0, 0, 1);
}

void Matrix4::MultiplyMatrices(const Matrix4& a, const Matrix4& b) {
  // Copies, so a and b may alias the receiver and each other; without them the loop would read
  // elements it has already overwritten.
  const Array16 ae = a.Elements, be = b.Elements;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      Elements[4 * c + r] = At(ae, r, 0) * At(be, 0, c) + At(ae, r, 1) * At(be, 1, c) +
                            At(ae, r, 2) * At(be, 2, c) + At(ae, r, 3) * At(be, 3, c);
    }
  }
}

void Matrix4::MultiplyScalar(float s) {
  for (float& e : Elements) e *= s;
}

float Matrix4::Determinant() const {
  const auto& m = Elements;
  // Laplace expansion along the bottom row.
  return At(m, 3, 0) * Cofactor(m, 3, 0) + At(m, 3, 1) * Cofactor(m, 3, 1) + At(m, 3, 2) * Cofactor(m, 3, 2) +
         At(m, 3, 3) * Cofactor(m, 3, 3);
}

Error Matrix4::GetInverse(const Matrix4& src) {
  // A copy, not a reference, because the adjugate loop below writes Elements while still reading
  // s, and src may be the receiver.
  const auto s = src.Elements;
  const float det = At(s, 0, 0) * Cofactor(s, 0, 0) + At(s, 1, 0) * Cofactor(s, 1, 0) +
                    At(s, 2, 0) * Cofactor(s, 2, 0) + At(s, 3, 0) * Cofactor(s, 3, 0);
  // Exactly zero only: a NaN determinant goes on and gives a NaN matrix.
  if (det == 0) {
    Identity();
    return "cannot invert matrix";
  }
  // The adjugate: row r, column c holds the cofactor of row c, column r.
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) Elements[4 * c + r] = Cofactor(s, c, r);
  }
  // For a translation by (1, 2, 3), det is 1 and the adjugate already is the translation by (-1,
  // -2, -3).
  MultiplyScalar(1 / det);
  return std::nullopt;
}

void Matrix4::Scale(const Vector3& v) {
  const float factors[3] = {v.X, v.Y, v.Z};
  for (int c = 0; c < 3; ++c) {
    // All four rows are scaled, so a projective bottom row is scaled too.
    for (int r = 0; r < 4; ++r) Elements[4 * c + r] *= factors[c];
  }
}

void Matrix4::Compose(const Vector3& position, const Quaternion& q, const Vector3& scale) {
  // MakeRotationFromQuaternion overwrites every element, so it must come first; the result is
  // translation × rotation × scale.
  MakeRotationFromQuaternion(q);
  Scale(scale);
  SetPosition(position);
}

const Matrix4& Matrix4::Decompose(Vector3& position, Quaternion& q, Vector3& scale) const {
  const auto& m = Elements;
  auto columnLength = [&](int c) {
    return Sqrt(At(m, 0, c) * At(m, 0, c) + At(m, 1, c) * At(m, 1, c) + At(m, 2, c) * At(m, 2, c));
  };
  position.Set(m[12], m[13], m[14]);
  scale.Set(columnLength(0), columnLength(1), columnLength(2));
  // Column lengths are never negative; a negative determinant means a reflection, and one sign
  // flip on X restores it, so diag(2, -3, 4) comes out as scale (-2, 3, 4) with a half turn about
  // Z.
  if (Determinant() < 0) scale.X = -scale.X;

  Matrix4 rotation = *this;
  const float inverseScales[3] = {1 / scale.X, 1 / scale.Y, 1 / scale.Z};
  for (int c = 0; c < 3; ++c) {
    // Only the upper 3×3 is divided; the copy keeps the original's translation and bottom row.
    for (int r = 0; r < 3; ++r) rotation[4 * c + r] *= inverseScales[c];
  }
  q.SetFromRotationMatrix(rotation);
  return *this;
}

void Matrix4::MakeFrustum(float left, float right, float bottom, float top, float zNear, float zFar) {
  Elements.fill(0);
  Elements[0] = (zNear + zNear) / (right - left);
  Elements[5] = (zNear + zNear) / (top - bottom);
  Elements[8] = (right + left) / (right - left);
  Elements[9] = (top + bottom) / (top - bottom);
  Elements[10] = -(zFar + zNear) / (zFar - zNear);
  Elements[11] = -1;
  // For (-1, 1, -1, 1, 1, 3): element 10 is -4/2 = -2, element 14 is -6/2 = -3, and element 11 =
  // -1 makes clip w equal to -z.
  Elements[14] = -((zFar + zFar) * zNear) / (zFar - zNear);
}

void Matrix4::MakeOrthographic(float left, float right, float top, float bottom, float zNear, float zFar) {
  Elements.fill(0);
  Elements[0] = 2 / (right - left);
  Elements[12] = -((right + left) / (right - left));
  Elements[5] = 2 / (top - bottom);
  Elements[13] = -((top + bottom) / (top - bottom));
  Elements[10] = -2 / (zFar - zNear);
  // For (-2, 2, 1, -1, 0, 10): element 0 is 0.5, element 5 is 2/(1 - -1) = 1, element 10 is -0.2
  // and element 14 is -1.
  Elements[14] = -((zFar + zNear) / (zFar - zNear));
  Elements[15] = 1;
}

}  // namespace math32
