/*
 * Reads the demo's shader texts from the embedded store and registers them with the shader
 * manager; RegisterShaders takes the sources that ReadShaderSources returns.
 */
#include "shaders.h"

#include <utility>

namespace demo {

util::Result<ShaderSources> ReadShaderSources(const embed::Store& store) {
  ShaderSources src;
  // Each file name is paired with the member it fills, so one loop fills all eight fields.
  const std::pair<const char*, std::string ShaderSources::*> files[] = {
      {"orvvertex", &ShaderSources::vertex},       {"orvbloom", &ShaderSources::bloom},
      {"orvnimbra", &ShaderSources::nimbra},       {"orvscroll", &ShaderSources::scroll},
      {"orvwarp", &ShaderSources::warp},           {"orvheartbeat", &ShaderSources::heartbeat},
      {"orvppvert", &ShaderSources::ppVertex},     {"orvppfrag", &ShaderSources::ppFragment},
  };
  for (const auto& [file, text] : files) {
    auto bytes = store.ReadFile(util::Sprintf("data/shaders/%s.glsl", file));
    // The first failed read returns its error, and the partly filled sources are dropped.
    if (!bytes.ok()) return bytes.error();
    (src.*text).assign(bytes->begin(), bytes->end());
  }
  return src;
}

void RegisterShaders(renderer::Shaman& sm, const ShaderSources& src) {
  const std::pair<const char*, const std::string&> sources[] = {
      {"shaderCustomVertex", src.vertex}, {"shaderNimbraFrag", src.nimbra}, {"shaderBloomFrag", src.bloom},
      {"shaderScrollFrag", src.scroll},   {"shaderWarpFrag", src.warp},     {"shaderHeartBeatFrag", src.heartbeat},
  };
  for (const auto& [name, text] : sources) sm.AddShader(name, text);
  // Each fragment stage is found by adding "Frag" to the program name, so "shaderWarp" uses
  // "shaderWarpFrag"; the two post-processing sources are not registered here.
  for (const char* program : {"shaderNimbra", "shaderBloom", "shaderScroll", "shaderWarp", "shaderHeartBeat"}) {
    sm.AddProgram(program, "shaderCustomVertex", std::string(program) + "Frag");
  }
}

}  // namespace demo
