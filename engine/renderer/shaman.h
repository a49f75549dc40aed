// The shader manager: a registry of include chunks, shader sources and
// program descriptions, and the programs generated from them, one per
// distinct set of specs. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "gls/gls.h"
#include "gls/program.h"
#include "gls/shaderdefines.h"
#include "renderer/shaders/sources.h"
#include "util/logger/logger.h"
#include "util/result.h"

namespace renderer {

// The module's logger "BRASK/RENDERER".
logger::Logger& Log();

// What a draw unit needs of its program.
struct ShaderSpecs {
  std::string Name;           // the program's name
  std::string Version;        // carried along; the version line is always the same
  bool ShaderUnique = false;  // on a request: any program of that name will do
  int64_t UseLights = 0;      // the material's light mask (material::UseLightAmbient, ...)
  int64_t AmbientLightsMax = 0;
  int64_t DirLightsMax = 0;
  int64_t PointLightsMax = 0;
  int64_t SpotLightsMax = 0;
  int64_t MatTexturesMax = 0;
  std::optional<gls::ShaderDefines> Defines;  // absent counts as empty

  // Whether a program made for these specs serves the request `other`. Not
  // symmetric: only the request's ShaderUnique counts. Version and UseLights
  // are not compared.
  bool equals(const ShaderSpecs& other) const;
};

// A generated program and the specs it was made for.
struct ProgSpecs {
  std::unique_ptr<gls::Program> program;
  ShaderSpecs specs;
};

class Shaman {
 public:
  // Include directives nest at most this deep.
  static constexpr std::size_t kMaxIncludeDepth = 32;
  // Directives expanded per text; later ones are left as they are.
  static constexpr std::size_t kMaxIncludes = 100;

  void Init(gls::GLS& gs);

  void AddChunk(const std::string& name, const std::string& source);
  void AddShader(const std::string& name, const std::string& source);
  // Unchecked: a missing source shows when the program is generated.
  void AddProgram(const std::string& name, const std::string& vertex, const std::string& fragment);
  // Copies the built-in library, replacing entries of the same name.
  util::Status AddDefaultShaders();

  // Makes the program for the specs current, generating it on first need.
  // True when a program was made current; false when it already was. A
  // program that cannot be made is logged at ERROR the first time only.
  util::Result<bool> SetProgram(const ShaderSpecs& specs);
  util::Result<std::unique_ptr<gls::Program>> GenProgram(const ShaderSpecs& specs);

  // The version line and one line per define (none at all without
  // defines), then the source with its includes expanded.
  util::Result<std::string> preprocess(const std::string& source, const gls::ShaderDefines* defines) const;
  // Expands each `#include <name>` and `#include <name> [DEFINE]`: the
  // latter repeats the chunk DEFINE times with {i} set to each copy's index
  // (once, {i} untouched, for 0 or less; not at all when DEFINE is undefined).
  util::Result<std::string> processIncludes(const std::string& text, const gls::ShaderDefines* defines) const;

  // Generated programs, in order of generation.
  const std::vector<ProgSpecs>& Generated() const { return programs_; }

 private:
  util::Result<std::string> expandIncludes(const std::string& text, const gls::ShaderDefines* defines,
                                           std::vector<std::string>& open) const;
  util::Result<std::string> includeReplacement(const std::string& name, const std::string& repeat,
                                               const gls::ShaderDefines* defines, std::vector<std::string>& open) const;
  void reportFailure(const ShaderSpecs& specs, const util::Error& error);
  void select(gls::Program& program, ShaderSpecs specs);

  gls::GLS* gs_ = nullptr;
  std::unordered_map<std::string, std::string> includes_;
  std::unordered_map<std::string, std::string> shadersm_;
  std::unordered_map<std::string, shaders::ProgramInfo> proginfo_;
  std::vector<ProgSpecs> programs_;
  std::vector<ShaderSpecs> failed_;  // specs whose program could not be made, each reported once
  ShaderSpecs specs_;                // of the program this manager made current last
  gls::Program* current_ = nullptr;  // that program
};

}  // namespace renderer
