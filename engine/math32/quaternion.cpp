/*
 * Builds quaternions from Euler angles and from the rotation block of a column-major 4×4 matrix,
 * whose element at row r and column c sits at index (c−1)·4 + (r−1).
 */
#include "math32/quaternion.h"

#include "math32/math.h"
#include "math32/matrix4.h"
#include "math32/vector3.h"

namespace math32 {

void Quaternion::SetFromEuler(const Vector3& euler) {
  // Each axis rotation is cos(θ/2) + sin(θ/2)·axis. For example, Z = π/2 gives c3 = s3 = √½, and
  // the result is (0, 0, √½, √½).
  const float c1 = Cos(euler.X * 0.5f), c2 = Cos(euler.Y * 0.5f), c3 = Cos(euler.Z * 0.5f);
  const float s1 = Sin(euler.X * 0.5f), s2 = Sin(euler.Y * 0.5f), s3 = Sin(euler.Z * 0.5f);
  X = s1 * c2 * c3 - c1 * s2 * s3;
  Y = c1 * s2 * c3 + s1 * c2 * s3;
  Z = c1 * c2 * s3 - s1 * s2 * c3;
  W = c1 * c2 * c3 + s1 * s2 * s3;
}

// Works from the largest of the trace and the diagonal so the square root
// never sees a value near zero; ties go to the later branch.
void Quaternion::SetFromRotationMatrix(const Matrix4& m) {
  const float m11 = m[0], m12 = m[4], m13 = m[8];
  const float m21 = m[1], m22 = m[5], m23 = m[9];
  const float m31 = m[2], m32 = m[6], m33 = m[10];
  const float trace = m11 + m22 + m33;
  if (trace > 0) {
    // Here s = 1/(4W), because trace + 1 = 4W². For 90° about Z the trace is 1, so W = √2/2.
    const float s = 0.5f / Sqrt(trace + 1);
    W = 0.25f / s;
    X = (m32 - m23) * s;
    Y = (m13 - m31) * s;
    Z = (m21 - m12) * s;
  } else if (m11 > m22 && m11 > m33) {
    // Here s = 4X. Each off-diagonal sum or difference is 4 times X times another component, so
    // dividing by s isolates that component.
    const float s = 2 * Sqrt(1 + m11 - m22 - m33);
    W = (m32 - m23) / s;
    X = 0.25f * s;
    Y = (m12 + m21) / s;
    Z = (m13 + m31) / s;
  } else if (m22 > m33) {
    const float s = 2 * Sqrt(1 + m22 - m11 - m33);
    W = (m13 - m31) / s;
    X = (m12 + m21) / s;
    Y = 0.25f * s;
    Z = (m23 + m32) / s;
  } else {
    const float s = 2 * Sqrt(1 + m33 - m11 - m22);
    W = (m21 - m12) / s;
    X = (m13 + m31) / s;
    Y = (m23 + m32) / s;
    Z = 0.25f * s;
  }
}

}  // namespace math32
