// The built-in GLSL texts, read once into the library's tables.
#pragma once

#include <span>

namespace shaders {

struct NamedText {
  const char* name;
  const char* text;
};

std::span<const NamedText> BuiltinChunks();
std::span<const NamedText> BuiltinSources();

}  // namespace shaders
