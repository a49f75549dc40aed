/*
 * Normalises a plane with one reciprocal of the normal's length, applied to both parts.
 */
#include "math32/plane.h"

namespace math32 {

void Plane::Normalize() {
  const float k = 1 / normal_.Length();
  normal_.MultiplyScalar(k);
  constant_ *= k;
}

}  // namespace math32
