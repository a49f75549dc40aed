// The demo's eight shader sources and their registration in the shader manager.
#pragma once

#include <string>

#include "embed/store.h"
#include "renderer/shaman.h"
#include "util/result.h"

namespace demo {

struct ShaderSources {
  // The scene's stages.
  std::string vertex, bloom, nimbra, scroll, warp, heartbeat;
  // The post-processing pass, compiled as it stands.
  std::string ppVertex, ppFragment;
};

// Reads the eight files of "data/shaders/", in the order the demo loads them.
util::Result<ShaderSources> ReadShaderSources(const embed::Store& store);

// Registers the six scene sources and the five programs, each on "shaderCustomVertex".
void RegisterShaders(renderer::Shaman& sm, const ShaderSources& src);

}  // namespace demo
