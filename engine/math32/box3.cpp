#include "math32/box3.h"

#include "math32/math.h"
#include "math32/matrix4.h"

namespace math32 {

// Per output axis the extremes of each product pair add up, so the eight
// corners are never formed.
void Box3::ApplyMatrix4(const Matrix4& m) {
  const float low[3] = {Min.X, Min.Y, Min.Z};
  const float high[3] = {Max.X, Max.Y, Max.Z};
  auto lowest = [&](int i, int j) { return math32::Min(m[4 * j + i] * low[j], m[4 * j + i] * high[j]); };
  auto highest = [&](int i, int j) { return math32::Max(m[4 * j + i] * low[j], m[4 * j + i] * high[j]); };
  float newLow[3], newHigh[3];
  for (int i = 0; i < 3; ++i) {
    newLow[i] = lowest(i, 0) + lowest(i, 1) + lowest(i, 2) + m[12 + i];
    newHigh[i] = highest(i, 0) + highest(i, 1) + highest(i, 2) + m[12 + i];
  }
  Min.Set(newLow[0], newLow[1], newLow[2]);
  Max.Set(newHigh[0], newHigh[1], newHigh[2]);
}

}  // namespace math32
