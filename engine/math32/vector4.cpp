/*
 * Multiplies a homogeneous vector by a column-major 4×4 matrix. The old components are copied
 * first because each output reads all four.
 */
#include "math32/vector4.h"

#include "math32/matrix4.h"

namespace math32 {

void Vector4::ApplyMatrix4(const Matrix4& m) {
  const float x = X, y = Y, z = Z, w = W;
  X = m[0] * x + m[4] * y + m[8] * z + m[12] * w;
  Y = m[1] * x + m[5] * y + m[9] * z + m[13] * w;
  Z = m[2] * x + m[6] * y + m[10] * z + m[14] * w;
  W = m[3] * x + m[7] * y + m[11] * z + m[15] * w;
}

}  // namespace math32
