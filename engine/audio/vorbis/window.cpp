/*
 * Samples the Vorbis window sin(π/2·sin²x) for a block of n values.
 */
#include "audio/vorbis/window.h"

#include <cmath>
#include <numbers>

namespace vorbis {

float windowFunc(float x) {
  const double s = std::sin(double{x});
  return static_cast<float>(std::sin(std::numbers::pi / 2 * s * s));
}

std::vector<float> makeWindow(int n) {
  std::vector<float> w(static_cast<size_t>(n));
  const float half = static_cast<float>(n / 2);
  for (int i = 0; i < n; ++i) {
    // x = (i + 0.5)/(n/2)·π/2, so for n = 4 the samples sit at π/8, 3π/8, 5π/8 and 7π/8.
    const float x = (static_cast<float>(i) + 0.5f) / half * 3.1415927f * 0.5f;
    w[static_cast<size_t>(i)] = windowFunc(x);
  }
  return w;
}

}  // namespace vorbis
