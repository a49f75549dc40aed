/*
 * Builds GLSL programs from stages added in order, making every GL call through the shared state
 * object. Build creates the program, compiles and attaches each stage through CompileShader,
 * links, and then deletes the stage shaders whatever the outcome; on failure it also deletes the
 * program and clears the handle, so the same stages can be built again. Uniform locations are kept
 * per program and per name, misses included. FormatSource numbers the source lines for compile
 * error messages.
 */
#include "gls/program.h"

#include <string_view>

namespace gls {
namespace {

struct ShaderType {
  GLenum stype;
  const char* name;
};

// Only looked up by ShaderTypeName, so the order does not matter.
constexpr ShaderType kShaderTypes[] = {
    {GL_VERTEX_SHADER, "Vertex Shader"},
    {GL_FRAGMENT_SHADER, "Fragment Shader"},
    {GL_GEOMETRY_SHADER, "Geometry Shader"},
};

// Digits of n in base ten, at least one: 0 and 9 give 1, 10 and 99 give 2, 100 gives 3.
int DecimalDigits(std::size_t n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

}  // namespace

// Linear search of the table; any other type gives "", which leaves the stage name out of the
// error message.
const char* ShaderTypeName(GLenum stype) {
  for (const auto& t : kShaderTypes) {
    if (t.stype == stype) return t.name;
  }
  return "";
}

// A last line that no line feed ends is listed too, so the listing shows
// everything GL compiled.
std::string FormatSource(const std::string& source) {
  // For "a\nb\n" the views are "a" and "b"; the added "\n" entry always prints last as its number
  // followed by a line feed, so a five-line source lists six entries.
  std::vector<std::string_view> lines;
  std::string_view rest = source;
  for (std::size_t lf; (lf = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(lf + 1)) {
    lines.push_back(rest.substr(0, lf));
  }
  if (!rest.empty()) lines.push_back(rest);
  lines.push_back("\n");

  // Counts the added entry too: ten entries give width 2, and the lines become "01:" to "10:".
  const int width = DecimalDigits(lines.size());
  std::string listing;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) listing += '\n';
    // %0* pads the number with zeros to the width; %.* prints exactly the view's bytes, because a
    // string_view carries no zero terminator.
    listing += util::Sprintf("%0*zu:%.*s", width, i + 1, static_cast<int>(lines[i].size()), lines[i].data());
  }
  return listing;
}

void Program::AddShader(GLenum stype, const std::string& source) {
  // Fatal ends the program; stages added after the build could never be compiled into it.
  if (handle_ != 0) Log().Fatal("Program already built");
  shaders_.push_back({stype, source});
}

util::Status Program::Build() {
  if (handle_ != 0) return util::Error{"program already built"};
  if (shaders_.empty()) return util::Error{"no shaders supplied"};
  handle_ = gs_.CreateProgram();
  // CreateProgram gives 0 when GL could make no program object.
  if (handle_ == 0) return util::Error{"error creating program"};

  // Linking runs only when every stage compiled and was attached.
  util::Status status = buildStages();
  if (status.ok()) status = link();
  // Runs on success too; GL keeps an attached shader, flagged for deletion, alive for as long as
  // the program itself.
  DeleteShaders();
  if (!status.ok()) {
    gs_.DeleteProgram(handle_);
    // A zero handle lets Build run again, as with ShowSource changed.
    handle_ = 0;
  }
  return status;
}

// Stops at the first stage that fails; the stages compiled before it keep their handles until
// Build's DeleteShaders frees them.
util::Status Program::buildStages() {
  for (Stage& stage : shaders_) {
    auto shader = CompileShader(stage.stype, stage.source);
    if (!shader.ok()) {
      std::string message =
          util::Sprintf("error compiling %s: %s", ShaderTypeName(stage.stype), shader.error().message.c_str());
      // The listing follows GL's log text directly, with nothing in between.
      if (ShowSource) message += FormatSource(stage.source);
      return util::Error{message};
    }
    stage.handle = *shader;
    gs_.AttachShader(handle_, stage.handle);
  }
  return {};
}

util::Status Program::link() {
  gs_.LinkProgram(handle_);
  GLint linked = 0;
  gs_.GetProgramiv(handle_, GL_LINK_STATUS, &linked);
  // GL reports a successful link as a nonzero status.
  if (linked != 0) return {};
  return util::Errorf("error linking program: %s", gs_.GetProgramInfoLog(handle_).c_str());
}

util::Result<GLuint> Program::CompileShader(GLenum stype, const std::string& source) {
  const GLuint shader = gs_.CreateShader(stype);
  if (shader == 0) return util::Error{"error creating shader"};
  gs_.ShaderSource(shader, source);
  gs_.CompileShader(shader);
  // The log is read before the status, so the error of a failed compile can carry it after the
  // shader is deleted.
  const std::string log = gs_.GetShaderInfoLog(shader);
  GLint compiled = 0;
  gs_.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled == 0) {
    gs_.DeleteShader(shader);
    // The error carries GL's log alone; buildStages prefixes the stage name.
    return util::Error{log};
  }
  // A log of one character says nothing worth a warning.
  if (log.size() > 1) Log().Warn("%s", log.c_str());
  return shader;
}

// A miss is stored as well, so a missing name warns once per program and costs GL one query.
GLint Program::GetUniformLocation(const std::string& name) {
  if (const auto it = uniforms_.find(name); it != uniforms_.end()) {
    // Program reaches GLS's counters through its friend access.
    ++gs_.stats_.UnilocHits;
    return it->second;
  }
  const GLint location = gs_.GetUniformLocation(handle_, name);
  ++gs_.stats_.UnilocMiss;
  uniforms_.emplace(name, location);
  if (location < 0) Log().Warn("Program.GetUniformLocation(%s): NOT FOUND", name.c_str());
  return location;
}

// No cache here: every call queries GL.
GLint Program::GetAttribLocation(const std::string& name) { return gs_.GetAttribLocation(handle_, name); }

// Skips zero handles and clears each one, so a second call deletes nothing twice.
void Program::DeleteShaders() {
  for (Stage& stage : shaders_) {
    if (stage.handle == 0) continue;
    gs_.DeleteShader(stage.handle);
    stage.handle = 0;
  }
}

}  // namespace gls
