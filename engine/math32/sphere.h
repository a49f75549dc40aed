// Bounding sphere; data only.
#pragma once

#include "math32/vector3.h"

namespace math32 {

struct Sphere {
  Vector3 Center;
  float Radius = 0;
};

}  // namespace math32
