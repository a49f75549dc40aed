#include "math32/math.h"

#include <cmath>

namespace math32 {

float Abs(float x) { return std::fabs(x); }
float Sqrt(float x) { return std::sqrt(x); }
float Sin(float x) { return float(std::sin(double(x))); }
float Cos(float x) { return float(std::cos(double(x))); }
float Tan(float x) { return float(std::tan(double(x))); }
float Asin(float x) { return float(std::asin(double(x))); }
float Atan2(float y, float x) { return float(std::atan2(double(y), double(x))); }
float Pow(float x, float y) { return float(std::pow(double(x), double(y))); }

// The result is always one of the arguments, so choosing it in single
// precision gives the same value as choosing it in double.
float Min(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::nanf("");
  if (a == b) return std::signbit(a) ? a : b;
  return a < b ? a : b;
}

float Max(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::nanf("");
  if (a == b) return std::signbit(a) ? b : a;
  return a > b ? a : b;
}

}  // namespace math32
