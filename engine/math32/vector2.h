// A pair of 32-bit floats: texture coordinates.
#pragma once

namespace math32 {

struct Vector2 {
  float X = 0;
  float Y = 0;
};

inline Vector2 NewVector2(float x, float y) { return Vector2{x, y}; }

}  // namespace math32
