/*
 * Merges define sets by name, with the added value winning, and compares them as plain maps.
 */
#include "gls/shaderdefines.h"

namespace gls {

void ShaderDefines::Add(const ShaderDefines& other) {
  for (const auto& [name, value] : other) insert_or_assign(name, value);
}

bool ShaderDefines::Equals(const ShaderDefines& other) const {
  // Through the base map, == compares names and values regardless of order.
  const std::unordered_map<std::string, std::string>& self = *this;
  return self == other;
}

}  // namespace gls
