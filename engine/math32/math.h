// Scalar functions on 32-bit floats and the module's error value.
// Trigonometric, inverse-trigonometric and power functions are evaluated in
// double precision and rounded back, so results match to the last bit
// across platforms whose single-precision libm differs.
#pragma once

#include <optional>
#include <string_view>

namespace math32 {

// Empty on success, otherwise a short English message.
using Error = std::optional<std::string_view>;

inline constexpr float Pi = 3.14159265358979323846f;

float Abs(float x);
float Sqrt(float x);
float Sin(float x);
float Cos(float x);
float Tan(float x);
float Asin(float x);
float Atan2(float y, float x);
float Pow(float x, float y);

// Unlike std::min/std::fmin: a NaN argument gives NaN, and -0 < +0.
float Min(float a, float b);
float Max(float a, float b);

// a when x < a, else b when x > b, else x (so a NaN x stays NaN).
inline float Clamp(float x, float a, float b) {
  if (x < a) return a;
  if (x > b) return b;
  return x;
}

inline float DegToRad(float degrees) {
  constexpr float radiansPerDegree = static_cast<float>(3.14159265358979323846 / 180.0);
  return degrees * radiansPerDegree;
}

}  // namespace math32
