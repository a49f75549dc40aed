// Three 32-bit floats: positions, directions, scales and Euler angles.
// Operations change the vector in place.
#pragma once

#include <string_view>

namespace math32 {

struct Matrix4;
struct Quaternion;

struct Vector3 {
  float X = 0;
  float Y = 0;
  float Z = 0;

  void Set(float x, float y, float z) {
    X = x;
    Y = y;
    Z = z;
  }

  // Sets the component named "x"/"X", "y"/"Y" or "z"/"Z"; any other name
  // aborts the program.
  void SetByName(std::string_view name, float value);

  float Length() const;
  float Dot(const Vector3& v) const { return X * v.X + Y * v.Y + Z * v.Z; }

  void MultiplyScalar(float s) {
    X *= s;
    Y *= s;
    Z *= s;
  }

  // Per component, takes v's value only when strictly smaller (Min) or
  // greater (Max): equal or NaN values of v leave the receiver as it is.
  void Min(const Vector3& v) {
    if (v.X < X) X = v.X;
    if (v.Y < Y) Y = v.Y;
    if (v.Z < Z) Z = v.Z;
  }
  void Max(const Vector3& v) {
    if (v.X > X) X = v.X;
    if (v.Y > Y) Y = v.Y;
    if (v.Z > Z) Z = v.Z;
  }

  // The translation column of m.
  void SetFromMatrixPosition(const Matrix4& m);
  // Affine transform of the point: m's fourth row is ignored, no division by W.
  void ApplyMatrix4(const Matrix4& m);
  // q·v·q̄; q is taken as a unit quaternion and not normalised.
  void ApplyQuaternion(const Quaternion& q);

  // Euler angles of the rotation m = Rx·Ry·Rz (the opposite order of
  // Quaternion::SetFromEuler, so multi-axis angles do not round-trip).
  void SetFromRotationMatrix(const Matrix4& m);
  Vector3& SetFromQuaternion(const Quaternion& q);
};

inline Vector3 NewVector3(float x, float y, float z) { return Vector3{x, y, z}; }

}  // namespace math32
