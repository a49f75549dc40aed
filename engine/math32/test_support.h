// Comparisons for the tests: component-wise closeness with readable failures.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <sstream>

#include "math32/matrix3.h"
#include "math32/matrix4.h"
#include "math32/quaternion.h"
#include "math32/vector3.h"
#include "math32/vector4.h"

namespace math32 {

inline std::array<float, 3> Components(const Vector3& v) { return {v.X, v.Y, v.Z}; }
inline std::array<float, 4> Components(const Vector4& v) { return {v.X, v.Y, v.Z, v.W}; }
inline std::array<float, 4> Components(const Quaternion& q) { return {q.X, q.Y, q.Z, q.W}; }
inline std::array<float, 9> Components(const Matrix3& m) { return m.Elements; }
inline std::array<float, 16> Components(const Matrix4& m) { return m.Elements; }

// Every component within tolerance; NaN matches only NaN, so exact checks of
// NaN-producing paths work too.
template <typename T>
::testing::AssertionResult Near(const T& actual, const T& expected, float tolerance = 0) {
  const auto a = Components(actual), e = Components(expected);
  for (std::size_t i = 0; i < a.size(); ++i) {
    const bool bothNaN = std::isnan(a[i]) && std::isnan(e[i]);
    if (!bothNaN && a[i] != e[i] && !(std::fabs(a[i] - e[i]) <= tolerance)) {
      std::ostringstream out;
      out.precision(9);
      out << "component " << i << ": got " << a[i] << ", want " << e[i] << " (tolerance " << tolerance << ")";
      return ::testing::AssertionFailure() << out.str();
    }
  }
  return ::testing::AssertionSuccess();
}

// Uniformly distributed unit quaternions from a fixed seed.
inline Quaternion RandomUnitQuaternion(std::mt19937& rng) {
  std::normal_distribution<float> normal;
  Quaternion q{normal(rng), normal(rng), normal(rng), normal(rng)};
  const float length = std::sqrt(q.X * q.X + q.Y * q.Y + q.Z * q.Z + q.W * q.W);
  q.Set(q.X / length, q.Y / length, q.Z / length, q.W / length);
  return q;
}

}  // namespace math32
