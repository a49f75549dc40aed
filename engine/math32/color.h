// Colours as 32-bit float components, and the named-colour lookup.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace math32 {

struct Color {
  float R = 0;
  float G = 0;
  float B = 0;

  void MultiplyScalar(float s) {
    R *= s;
    G *= s;
    B *= s;
  }
};
// Materials and lights upload colours as they stand, each one of a shader's vec3.
static_assert(offsetof(Color, G) == sizeof(float) && offsetof(Color, B) == 2 * sizeof(float) &&
                  sizeof(Color) == 3 * sizeof(float),
              "a colour is one vec3");

// Filled field by field by its users; no operations of its own.
struct Color4 {
  float R = 0;
  float G = 0;
  float B = 0;
  float A = 0;
};

// The colour of a CSS Color Module Level 4 keyword (without rebeccapurple),
// case-insensitive; empty for an unknown name. Safe from any thread.
std::optional<Color> NewColor(std::string_view name);

}  // namespace math32
