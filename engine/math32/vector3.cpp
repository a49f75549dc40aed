/*
 * Implements Vector3's out-of-line operations: setting a component by name, length, reading and
 * applying column-major matrices and quaternions, and turning rotations into X, Y, Z Euler angles.
 * SetFromQuaternion goes through a rotation matrix, so it shares SetFromRotationMatrix's pole
 * handling.
 */
#include "math32/vector3.h"

#include <cstdio>
#include <cstdlib>

#include "math32/math.h"
#include "math32/matrix4.h"
#include "math32/quaternion.h"

namespace math32 {

void Vector3::SetByName(std::string_view name, float value) {
  if (name == "x" || name == "X") {
    X = value;
  } else if (name == "y" || name == "Y") {
    Y = value;
  } else if (name == "z" || name == "Z") {
    Z = value;
  } else {
    // Fatal messages go to standard output, like the rest of the program's.
    std::fputs("Invalid Vector3 component name: ", stdout);
    // Writes the view by its size, since a string_view need not end in a null character.
    std::fwrite(name.data(), 1, name.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    std::abort();
  }
}

float Vector3::Length() const { return Sqrt(X * X + Y * Y + Z * Z); }

void Vector3::SetFromMatrixPosition(const Matrix4& m) { Set(m[12], m[13], m[14]); }

void Vector3::ApplyMatrix4(const Matrix4& m) {
  // Copies first, because every new component reads all three old ones.
  const float x = X, y = Y, z = Z;
  X = m[0] * x + m[4] * y + m[8] * z + m[12];
  Y = m[1] * x + m[5] * y + m[9] * z + m[13];
  Z = m[2] * x + m[6] * y + m[10] * z + m[14];
}

void Vector3::ApplyQuaternion(const Quaternion& q) {
  const float x = X, y = Y, z = Z;
  // The product q·v is formed as a quaternion (ix, iy, iz, iw). It is then multiplied by the
  // conjugate (−X, −Y, −Z, W).
  const float ix = q.W * x + q.Y * z - q.Z * y;
  const float iy = q.W * y + q.Z * x - q.X * z;
  const float iz = q.W * z + q.X * y - q.Y * x;
  const float iw = -q.X * x - q.Y * y - q.Z * z;
  X = ix * q.W + iw * -q.X + iy * -q.Z - iz * -q.Y;
  Y = iy * q.W + iw * -q.Y + iz * -q.X - ix * -q.Z;
  Z = iz * q.W + iw * -q.Z + ix * -q.Y - iy * -q.X;
}

void Vector3::SetFromRotationMatrix(const Matrix4& m) {
  const float m11 = m[0], m12 = m[4], m13 = m[8];
  const float m22 = m[5], m23 = m[9];
  const float m32 = m[6], m33 = m[10];
  // Clamp keeps asin in its domain when rounding pushes m13 slightly past ±1.
  Y = Asin(Clamp(m13, -1, 1));
  if (Abs(m13) < 0.99999f) {
    // For Rx·Ry·Rz, m23 = −sin X·cos Y and m33 = cos X·cos Y, so atan2 recovers X with the
    // positive cos Y cancelling. Z follows in the same way from m12 and m11.
    X = Atan2(-m23, m33);
    Z = Atan2(-m12, m11);
  } else {
    // Near ±90° about Y (or m13 NaN) X and Z turn about one axis: give it all to X.
    X = Atan2(m32, m22);
    Z = 0;
  }
}

Vector3& Vector3::SetFromQuaternion(const Quaternion& q) {
  // The local matrix is filled from q and then dropped. The angles follow SetFromRotationMatrix's
  // Rx·Ry·Rz order, and the receiver is returned for chaining.
  Matrix4 m;
  m.MakeRotationFromQuaternion(q);
  SetFromRotationMatrix(m);
  return *this;
}

}  // namespace math32
