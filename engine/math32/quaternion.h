// A rotation: vector part X, Y, Z and scalar part W.
#pragma once

namespace math32 {

struct Matrix4;
struct Vector3;

struct Quaternion {
  float X = 0;
  float Y = 0;
  float Z = 0;
  float W = 1;  // a default quaternion is the identity

  void Set(float x, float y, float z, float w) {
    X = x;
    Y = y;
    Z = z;
    W = w;
  }

  // The product qz·qy·qx of the three axis rotations: X applies first.
  void SetFromEuler(const Vector3& euler);
  // Reads only the upper-left 3×3 block, taken as a pure rotation.
  void SetFromRotationMatrix(const Matrix4& m);
};

}  // namespace math32
