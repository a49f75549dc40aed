// The table behind NewColor, visible for tests.
#pragma once

#include <span>
#include <string_view>

#include "math32/color.h"

namespace math32 {

struct NamedColor {
  std::string_view Name;  // lower case
  Color Value;
};

// Sorted by name; constant from compile time on.
std::span<const NamedColor> NamedColors();

}  // namespace math32
