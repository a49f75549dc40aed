// The one OpenGL state object. Every GL call of the engine goes through it;
// it keeps the state that materials change most often and skips a call that
// would not change that state, so its caches are right only because nothing
// else calls GL. Main thread only (the thread with the current context).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "gls/glapi.h"
#include "math32/array.h"
#include "util/logger/logger.h"
#include "util/result.h"

namespace gls {

class Program;

// The module's logger "BRASK/GLS".
logger::Logger& Log();

// Ends the program with one line on standard error, for states that cannot be.
[[noreturn]] void Abort(const char* message);

// Counters of the work done through the state object. They only grow; to
// measure one frame, take a copy before it and subtract.
struct Stats {
  int64_t Shaders = 0;  // nothing counts it
  int64_t Vaos = 0;
  int64_t Buffers = 0;
  int64_t Textures = 0;
  uint64_t Caphits = 0;  // Enable or Disable skipped: the capability already had that state
  uint64_t UnilocHits = 0;
  uint64_t UnilocMiss = 0;
  uint64_t Unisets = 0;
  uint64_t Drawcalls = 0;
  uint64_t Fbos = 0;
  uint64_t Rbos = 0;
  uint64_t Glcalls = 0;    // GL calls made
  uint64_t Glskipped = 0;  // GL calls a cache found unneeded (Caphits included)

  Stats operator-(const Stats& earlier) const;
};

// Host data handed to GL, which copies it during the call: nothing, a
// sequence of values, or one number.
class Data {
 public:
  Data(std::nullptr_t) {}
  template <typename T>
    requires std::is_arithmetic_v<T>
  Data(const T* value) : address_(value) {}
  template <typename T>
  Data(std::span<const T> values) : address_(values.empty() ? nullptr : values.data()) {}
  template <typename T>
  Data(const std::vector<T>& values) : Data(std::span<const T>(values)) {}
  template <typename T>
  Data(const math32::Array<T>& values) : address_(values.Len() == 0 ? nullptr : values.Data()) {}

  const void* Address() const { return address_; }

 private:
  const void* address_ = nullptr;
};

class GLS {
 public:
  // Loads the GL entry points with `load` (0 on success) and puts GL into the
  // default state. Call with the GL context current.
  static util::Result<std::unique_ptr<GLS>> New(int (*load)() = glapiLoad);

  GLS(const GLS&) = delete;
  GLS& operator=(const GLS&) = delete;

  const gls::Stats& Stats() const { return stats_; }

  // Cached state: GL is called only when the setting differs from the cache.
  void Enable(GLenum cap);
  void Disable(GLenum cap);
  void FrontFace(GLenum mode);
  void DepthFunc(GLenum func);
  void DepthMask(bool flag);
  void BlendEquation(GLenum mode);
  void BlendEquationSeparate(GLenum modeRGB, GLenum modeAlpha);
  void BlendFunc(GLenum sfactor, GLenum dfactor);
  void BlendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha);
  void PolygonMode(GLenum face, GLenum mode);
  void PolygonOffset(float factor, float units);
  void LineWidth(float width);
  void ActiveTexture(GLenum texture);

  // Everything below always calls GL.
  void Viewport(GLint x, GLint y, GLsizei width, GLsizei height);
  // The last x, y, width and height given to Viewport; zeros before the first.
  std::array<GLint, 4> GetViewport() const;
  void ClearColor(float r, float g, float b, float a);
  void ClearDepth(double depth);
  void ClearStencil(GLint s);
  void Clear(GLbitfield mask);
  void CullFace(GLenum mode);

  GLuint GenBuffer();
  GLuint GenVertexArray();
  GLuint GenTexture();
  GLuint GenFramebuffer();
  GLuint GenRenderbuffer();
  void BindBuffer(GLenum target, GLuint buffer);
  void BindVertexArray(GLuint vao);
  void BindTexture(GLenum target, GLuint texture);
  void BindFramebuffer(GLenum target, GLuint framebuffer);
  void BindRenderbuffer(GLenum target, GLuint renderbuffer);

  void BufferData(GLenum target, GLsizeiptr size, Data data, GLenum usage);
  void TexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLenum format,
                  GLenum type, Data data);
  void CompressedTexImage2D(GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height,
                            GLsizei size, Data data);
  void TexParameteri(GLenum target, GLenum pname, GLint param);
  void GenerateMipmap(GLenum target);

  void FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level);
  void RenderbufferStorage(GLenum target, GLenum internalformat, GLsizei width, GLsizei height);
  void FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer);
  GLenum CheckFramebufferStatus(GLenum target);

  // `offset` is a byte offset into the bound array buffer.
  void VertexAttribPointer(GLuint index, GLint size, GLenum type, bool normalized, GLsizei stride, uint32_t offset);
  void EnableVertexAttribArray(GLuint index);

  void DrawArrays(GLenum mode, GLint first, GLsizei count);
  // `start` is a byte offset into the bound index buffer.
  void DrawElements(GLenum mode, GLsizei count, GLenum type, uint32_t start);

  void Uniform1i(GLint location, GLint v0);
  void Uniform3f(GLint location, float v0, float v1, float v2);
  void Uniform1fv(GLint location, GLsizei count, const float* v);
  void Uniform2fv(GLint location, GLsizei count, const float* v);
  void Uniform3fv(GLint location, GLsizei count, const float* v);
  void Uniform4fv(GLint location, GLsizei count, const float* v);
  void UniformMatrix3fv(GLint location, GLsizei count, bool transpose, const float* v);
  void UniformMatrix4fv(GLint location, GLsizei count, bool transpose, const float* v);

  GLuint CreateShader(GLenum type);
  GLuint CreateProgram();
  // GL reads the source up to its first zero byte.
  void ShaderSource(GLuint shader, const std::string& source);
  void CompileShader(GLuint shader);
  void AttachShader(GLuint program, GLuint shader);
  void LinkProgram(GLuint program);
  void GetShaderiv(GLuint shader, GLenum pname, GLint* params);
  void GetProgramiv(GLuint program, GLenum pname, GLint* params);
  void DeleteShader(GLuint shader);
  void DeleteProgram(GLuint program);

  // -1 when the program has no such name; a name is cut at its first zero byte.
  GLint GetAttribLocation(GLuint program, const std::string& name);
  GLint GetUniformLocation(GLuint program, const std::string& name);
  // The log text without GL's terminating zero byte; empty when there is none.
  std::string GetShaderInfoLog(GLuint shader);
  std::string GetProgramInfoLog(GLuint program);

  // Makes a built program current (aborts with "Invalid program" if it is
  // not built). The object keeps a pointer to it: programs live as long as it.
  void UseProgram(Program& program);
  // The program last made current, or null.
  Program* Prog() const { return prog_; }
  std::unique_ptr<Program> NewProgram();

  // Sizes of the reusable name and source buffers, for tests.
  std::size_t NameBufferSize() const { return gobuf_.size(); }
  std::size_t SourceBufferSize() const { return cbufSize_; }

 private:
  friend class Program;  // counts the hits and misses of its uniform-location cache

  GLS() = default;

  // Makes one counted GL call.
  template <typename F, typename... Args>
  auto gl(F f, Args... args) {
    ++stats_.Glcalls;
    return f(args...);
  }
  // One counted uniform upload.
  template <typename F, typename... Args>
  void uniform(F f, Args... args) {
    gl(f, args...);
    ++stats_.Unisets;
  }
  // One GL call saved by a cache.
  void skipped() { ++stats_.Glskipped; }
  // Whether the values differ from the cache entries, which then take them.
  template <typename... T>
  bool changes(std::tuple<T&...> cache, std::tuple<T...> values);
  void setCapability(GLenum cap, int64_t state, void (*call)(GLenum));
  template <typename Counter>
  GLuint genName(void (*gen)(GLsizei, GLuint*), Counter& counter) {
    GLuint name = 0;
    gl(gen, 1, &name);
    ++counter;
    return name;
  }
  std::string infoLog(GLuint object, void (*getiv)(GLuint, GLenum, GLint*),
                      void (*getLog)(GLuint, GLsizei, GLsizei*, GLchar*));

  void reset();
  void setDefaultState();
  void gobufSize(std::size_t size);
  const char* gobufStr(const std::string& s);
  void cbufSize(std::size_t size);
  const char* cbufStr(const std::string& s);

  gls::Stats stats_;
  Program* prog_ = nullptr;
  std::unordered_set<const Program*> programs_;  // every program ever made current
  GLenum activeTexture_ = 0;
  GLint viewportX_ = 0;
  GLint viewportY_ = 0;
  GLsizei viewportWidth_ = 0;
  GLsizei viewportHeight_ = 0;
  float lineWidth_ = 0;
  GLenum frontFace_ = 0;
  GLenum depthFunc_ = 0;
  int64_t depthMask_ = 0;  // 1 on, 0 off, 4294967295 unknown
  std::unordered_map<GLenum, int64_t> capabilities_;  // 2 enabled, 1 disabled; absent: unknown
  // One blend cache for the plain and the separate setters: a plain call
  // sets both colour and alpha, so each entry always mirrors GL.
  GLenum blendEquationRGB_ = 0;
  GLenum blendEquationAlpha_ = 0;
  GLenum blendSrcRGB_ = 0;
  GLenum blendSrcAlpha_ = 0;
  GLenum blendDstRGB_ = 0;
  GLenum blendDstAlpha_ = 0;
  GLenum polygonModeFace_ = 0;
  GLenum polygonModeMode_ = 0;
  float polygonOffsetFactor_ = 0;
  float polygonOffsetUnits_ = 0;
  std::vector<char> gobuf_;  // names passed to GL, info logs read back
  std::unique_ptr<char[]> cbuf_;  // shader sources passed to GL
  std::size_t cbufSize_ = 0;
};

}  // namespace gls
