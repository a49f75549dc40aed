// GLSL preprocessor defines (name to value text) that materials, geometries
// and graphics carry into the choice of a shader program.
#pragma once

#include <string>
#include <unordered_map>

namespace gls {

class ShaderDefines : public std::unordered_map<std::string, std::string> {
 public:
  // Copies every entry of `other`, replacing entries of the same name.
  void Add(const ShaderDefines& other);
  // The same names with the same values.
  bool Equals(const ShaderDefines& other) const;
};

inline ShaderDefines NewShaderDefines() { return {}; }

}  // namespace gls
