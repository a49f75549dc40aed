// GLSL programs built from ordered stages, with a per-program cache of
// uniform locations.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "gls/gls.h"
#include "util/result.h"

namespace gls {

// "Vertex Shader", "Fragment Shader", "Geometry Shader"; "" for other types.
const char* ShaderTypeName(GLenum stype);

// The source as numbered lines ("01:..."), for compile error messages.
std::string FormatSource(const std::string& source);

class Program {
 public:
  explicit Program(GLS& gs) : gs_(gs) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Whether a compile error carries the numbered listing of the failing stage.
  bool ShowSource = true;

  // Appends a stage; aborts once the program is built.
  void AddShader(GLenum stype, const std::string& source);
  // Compiles, attaches and links the stages. On failure nothing of GL's is
  // kept and the program can be built again.
  util::Status Build();
  // A compiled shader's name; on failure the shader is deleted and the error
  // carries GL's log.
  util::Result<GLuint> CompileShader(GLenum stype, const std::string& source);
  // The location of a uniform, -1 when the program lacks it; GL is asked once per name.
  GLint GetUniformLocation(const std::string& name);
  // Asked of GL every time.
  GLint GetAttribLocation(const std::string& name);
  GLuint Handle() const { return handle_; }
  void DeleteShaders();

 private:
  struct Stage {
    GLenum stype;
    std::string source;
    GLuint handle = 0;
  };

  util::Status buildStages();
  util::Status link();

  GLS& gs_;
  GLuint handle_ = 0;
  std::vector<Stage> shaders_;
  std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace gls
