/*
 * Wraps GL calls with a cache of GL state, so a setting equal to the cached one is skipped and
 * counted in stats_ instead of reaching GL. New builds a GLS in a fixed order: reset the caches,
 * run the loader, push the default state, then size the scratch buffers. Capabilities live in a
 * map keyed by enum; other settings live in fields compared as tuples by changes. Two scratch
 * buffers hold zero-terminated copies of strings passed to GL: gobuf_ for names and info logs, and
 * cbuf_, capped in size, for shader source.
 */
#include "gls/gls.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "gls/program.h"

namespace gls {
namespace {

// Both states are non-zero, so a capability's map entry, created as 0 on first use, matches
// neither, and the first Enable or Disable of a capability always reaches GL.
constexpr int64_t kEnabled = 2;
constexpr int64_t kDisabled = 1;
// DepthMask only stores 0 or 1, so this starting value keeps the first DepthMask from being
// skipped.
constexpr int64_t kUnknownMask = 4294967295;
constexpr GLenum kUnknownEnum = 0xFFFFFFFF;
constexpr std::size_t kInitialBufferSize = 1024;
// The largest cbuf_ size cbufSize accepts; asking for more aborts.
constexpr std::size_t kMaxSourceSize = 0x40000000;

GLboolean Bool(bool b) { return b ? GL_TRUE : GL_FALSE; }

// With a buffer bound, GL takes this pointer argument as a byte offset into it, so offset 16
// becomes a pointer whose value is 16.
const void* ByteOffset(uint32_t offset) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)); }

}  // namespace

logger::Logger& Log() {
  // Created on the first call and kept for the rest of the process.
  static logger::Logger* log = logger::Logger::New("GLS", &logger::Root());
  return *log;
}

void Abort(const char* message) {
  // Flushing stdout first puts buffered output ahead of the message on stderr.
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", message);
  std::abort();
}

// Member pointers let one loop subtract each listed counter; fields not listed keep this side's
// value, e.g. 10 draw calls now and 4 earlier give 6.
Stats Stats::operator-(const Stats& earlier) const {
  static constexpr int64_t Stats::*kObjects[] = {&Stats::Shaders, &Stats::Vaos, &Stats::Buffers, &Stats::Textures};
  static constexpr uint64_t Stats::*kEvents[] = {&Stats::Caphits, &Stats::UnilocHits, &Stats::UnilocMiss,
                                                 &Stats::Unisets, &Stats::Drawcalls,  &Stats::Fbos,
                                                 &Stats::Rbos,    &Stats::Glcalls,    &Stats::Glskipped};
  Stats d = *this;
  for (auto field : kObjects) d.*field -= earlier.*field;
  for (auto field : kEvents) d.*field -= earlier.*field;
  return d;
}

util::Result<std::unique_ptr<GLS>> GLS::New(int (*load)()) {
  std::unique_ptr<GLS> gs(new GLS());
  // Caches are reset before loading, so a failed load returns with the state already in its known
  // starting values.
  gs->reset();
  // The loader reports success as 0; on failure gs is destroyed as the error returns.
  if (load() != 0) return util::Error{"Error loading OpenGL"};
  // Only after loading, because the defaults are issued as GL calls.
  gs->setDefaultState();
  gs->gobuf_.assign(kInitialBufferSize, 0);
  gs->cbufSize(kInitialBufferSize);
  return gs;
}

// Puts every cache entry where the first real setting cannot match it.
void GLS::reset() {
  lineWidth_ = 0;
  frontFace_ = 0;
  depthFunc_ = 0;
  depthMask_ = kUnknownMask;
  // With every capability removed, the next Enable or Disable of any capability reaches GL.
  capabilities_.clear();
  programs_.clear();
  prog_ = nullptr;
  activeTexture_ = kUnknownEnum;
  blendEquationRGB_ = blendEquationAlpha_ = kUnknownEnum;
  blendSrcRGB_ = blendSrcAlpha_ = blendDstRGB_ = blendDstAlpha_ = kUnknownEnum;
  polygonModeFace_ = polygonModeMode_ = 0;
  // Polygon offset starts at -1 for both factor and units.
  polygonOffsetFactor_ = polygonOffsetUnits_ = -1;
}

// Depth mask, polygon mode and offset, line width and the active texture
// unit stay unknown until the first material sets them.
void GLS::setDefaultState() {
  // Clear values and cull face are not cached and are sent every time.
  ClearColor(0, 0, 0, 1);
  ClearDepth(1);
  ClearStencil(0);
  // Enables go through setCapability, so afterwards each of these capabilities is cached as
  // enabled and a repeat Enable is skipped.
  Enable(GL_DEPTH_TEST);
  DepthFunc(GL_LEQUAL);
  FrontFace(GL_CCW);
  CullFace(GL_BACK);
  Enable(GL_CULL_FACE);
  Enable(GL_BLEND);
  BlendEquation(GL_FUNC_ADD);
  BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  Enable(GL_PROGRAM_POINT_SIZE);
  Enable(GL_MULTISAMPLE);
  Enable(GL_POLYGON_OFFSET_FILL);
  Enable(GL_POLYGON_OFFSET_LINE);
  Enable(GL_POLYGON_OFFSET_POINT);
}

void GLS::setCapability(GLenum cap, int64_t state, void (*call)(GLenum)) {
  // operator[] inserts 0 for a capability not yet seen; the reference is updated only after the GL
  // call.
  int64_t& cached = capabilities_[cap];
  // E.g. Enable(GL_BLEND) twice: the first call stores 2 and calls glEnable, the second finds 2,
  // counts a Caphits and skips.
  if (cached == state) {
    ++stats_.Caphits;
    skipped();
    return;
  }
  gl(call, cap);
  cached = state;
}

void GLS::Enable(GLenum cap) { setCapability(cap, kEnabled, glEnable); }
void GLS::Disable(GLenum cap) { setCapability(cap, kDisabled, glDisable); }

// A cached setting changes when any value differs from its cache entry;
// floating-point equality on purpose, so a NaN always reaches GL.
template <typename... T>
bool GLS::changes(std::tuple<T&...> cache, std::tuple<T...> values) {
  if (cache == values) {
    skipped();
    return false;
  }
  // Assigning to the tuple of references writes the new values into the GLS fields, so the cache
  // is updated before the caller makes the GL call.
  cache = values;
  return true;
}

void GLS::FrontFace(GLenum mode) {
  if (changes(std::tie(frontFace_), std::tuple(mode))) gl(glFrontFace, mode);
}

void GLS::DepthFunc(GLenum func) {
  if (changes(std::tie(depthFunc_), std::tuple(func))) gl(glDepthFunc, func);
}

void GLS::DepthMask(bool flag) {
  // Stored as an int64_t 0 or 1, which cannot collide with kUnknownMask.
  if (changes(std::tie(depthMask_), std::tuple<int64_t>(flag ? 1 : 0))) gl(glDepthMask, Bool(flag));
}

// A plain blend setting is the separate one with colour and alpha alike.
void GLS::BlendEquation(GLenum mode) {
  // After BlendEquationSeparate(a, b), BlendEquation(a) differs on the alpha entry and is sent.
  if (changes(std::tie(blendEquationRGB_, blendEquationAlpha_), std::tuple(mode, mode))) gl(glBlendEquation, mode);
}

void GLS::BlendEquationSeparate(GLenum modeRGB, GLenum modeAlpha) {
  if (changes(std::tie(blendEquationRGB_, blendEquationAlpha_), std::tuple(modeRGB, modeAlpha))) {
    gl(glBlendEquationSeparate, modeRGB, modeAlpha);
  }
}

void GLS::BlendFunc(GLenum sfactor, GLenum dfactor) {
  // Cached in the order of BlendFuncSeparate's arguments, so BlendFunc(s, d) matches
  // BlendFuncSeparate(s, d, s, d) and either skips the other's repeat.
  if (changes(std::tie(blendSrcRGB_, blendDstRGB_, blendSrcAlpha_, blendDstAlpha_),
              std::tuple(sfactor, dfactor, sfactor, dfactor))) {
    gl(glBlendFunc, sfactor, dfactor);
  }
}

void GLS::BlendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha) {
  if (changes(std::tie(blendSrcRGB_, blendDstRGB_, blendSrcAlpha_, blendDstAlpha_),
              std::tuple(srcRGB, dstRGB, srcAlpha, dstAlpha))) {
    gl(glBlendFuncSeparate, srcRGB, dstRGB, srcAlpha, dstAlpha);
  }
}

void GLS::PolygonMode(GLenum face, GLenum mode) {
  if (changes(std::tie(polygonModeFace_, polygonModeMode_), std::tuple(face, mode))) gl(glPolygonMode, face, mode);
}

void GLS::PolygonOffset(float factor, float units) {
  if (changes(std::tie(polygonOffsetFactor_, polygonOffsetUnits_), std::tuple(factor, units))) {
    gl(glPolygonOffset, factor, units);
  }
}

void GLS::LineWidth(float width) {
  if (changes(std::tie(lineWidth_), std::tuple(width))) gl(glLineWidth, width);
}

void GLS::ActiveTexture(GLenum texture) {
  if (changes(std::tie(activeTexture_), std::tuple(texture))) gl(glActiveTexture, texture);
}

void GLS::Viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  // Not cached: always sent, and stored only so GetViewport can answer without asking GL.
  gl(glViewport, x, y, width, height);
  viewportX_ = x;
  viewportY_ = y;
  viewportWidth_ = width;
  viewportHeight_ = height;
}

std::array<GLint, 4> GLS::GetViewport() const { return {viewportX_, viewportY_, viewportWidth_, viewportHeight_}; }

void GLS::ClearColor(float r, float g, float b, float a) { gl(glClearColor, r, g, b, a); }
void GLS::ClearDepth(double depth) { gl(glClearDepth, depth); }
void GLS::ClearStencil(GLint s) { gl(glClearStencil, s); }
void GLS::Clear(GLbitfield mask) { gl(glClear, mask); }
void GLS::CullFace(GLenum mode) { gl(glCullFace, mode); }

// genName receives the matching stats_ counter along with GL's generator.
GLuint GLS::GenBuffer() { return genName(glGenBuffers, stats_.Buffers); }
GLuint GLS::GenVertexArray() { return genName(glGenVertexArrays, stats_.Vaos); }
GLuint GLS::GenTexture() { return genName(glGenTextures, stats_.Textures); }
GLuint GLS::GenFramebuffer() { return genName(glGenFramebuffers, stats_.Fbos); }
GLuint GLS::GenRenderbuffer() { return genName(glGenRenderbuffers, stats_.Rbos); }

void GLS::BindBuffer(GLenum target, GLuint buffer) { gl(glBindBuffer, target, buffer); }
void GLS::BindVertexArray(GLuint vao) { gl(glBindVertexArray, vao); }
void GLS::BindTexture(GLenum target, GLuint texture) { gl(glBindTexture, target, texture); }
void GLS::BindFramebuffer(GLenum target, GLuint framebuffer) { gl(glBindFramebuffer, target, framebuffer); }
void GLS::BindRenderbuffer(GLenum target, GLuint renderbuffer) { gl(glBindRenderbuffer, target, renderbuffer); }

void GLS::BufferData(GLenum target, GLsizeiptr size, Data data, GLenum usage) {
  gl(glBufferData, target, size, data.Address(), usage);
}

void GLS::TexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLenum format,
                     GLenum type, Data data) {
  // The 0 is GL's border argument.
  gl(glTexImage2D, target, level, internalformat, width, height, 0, format, type, data.Address());
}

void GLS::CompressedTexImage2D(GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height,
                               GLsizei size, Data data) {
  gl(glCompressedTexImage2D, target, level, internalformat, width, height, 0, size, data.Address());
}

void GLS::TexParameteri(GLenum target, GLenum pname, GLint param) { gl(glTexParameteri, target, pname, param); }
void GLS::GenerateMipmap(GLenum target) { gl(glGenerateMipmap, target); }

void GLS::FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level) {
  gl(glFramebufferTexture2D, target, attachment, textarget, texture, level);
}

void GLS::RenderbufferStorage(GLenum target, GLenum internalformat, GLsizei width, GLsizei height) {
  gl(glRenderbufferStorage, target, internalformat, width, height);
}

void GLS::FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer) {
  gl(glFramebufferRenderbuffer, target, attachment, renderbuffertarget, renderbuffer);
}

GLenum GLS::CheckFramebufferStatus(GLenum target) { return gl(glCheckFramebufferStatus, target); }

void GLS::VertexAttribPointer(GLuint index, GLint size, GLenum type, bool normalized, GLsizei stride, uint32_t offset) {
  gl(glVertexAttribPointer, index, size, type, Bool(normalized), stride, ByteOffset(offset));
}

void GLS::EnableVertexAttribArray(GLuint index) { gl(glEnableVertexAttribArray, index); }

void GLS::DrawArrays(GLenum mode, GLint first, GLsizei count) {
  gl(glDrawArrays, mode, first, count);
  // Counted after the call, so a call that does not return is not counted.
  ++stats_.Drawcalls;
}

void GLS::DrawElements(GLenum mode, GLsizei count, GLenum type, uint32_t start) {
  gl(glDrawElements, mode, count, type, ByteOffset(start));
  ++stats_.Drawcalls;
}

void GLS::Uniform1i(GLint location, GLint v0) { uniform(glUniform1i, location, v0); }

void GLS::Uniform3f(GLint location, float v0, float v1, float v2) { uniform(glUniform3f, location, v0, v1, v2); }

void GLS::Uniform1fv(GLint location, GLsizei count, const float* v) { uniform(glUniform1fv, location, count, v); }

void GLS::Uniform2fv(GLint location, GLsizei count, const float* v) { uniform(glUniform2fv, location, count, v); }

void GLS::Uniform3fv(GLint location, GLsizei count, const float* v) { uniform(glUniform3fv, location, count, v); }

void GLS::Uniform4fv(GLint location, GLsizei count, const float* v) { uniform(glUniform4fv, location, count, v); }

void GLS::UniformMatrix3fv(GLint location, GLsizei count, bool transpose, const float* v) {
  uniform(glUniformMatrix3fv, location, count, Bool(transpose), v);
}

void GLS::UniformMatrix4fv(GLint location, GLsizei count, bool transpose, const float* v) {
  uniform(glUniformMatrix4fv, location, count, Bool(transpose), v);
}

GLuint GLS::CreateShader(GLenum type) { return gl(glCreateShader, type); }
GLuint GLS::CreateProgram() { return gl(glCreateProgram); }

void GLS::ShaderSource(GLuint shader, const std::string& source) {
  // Copied into cbuf_ with a terminating zero; the null length array makes GL read each string up
  // to its first zero byte.
  const char* text = cbufStr(source);
  gl(glShaderSource, shader, 1, &text, static_cast<const GLint*>(nullptr));
}

void GLS::CompileShader(GLuint shader) { gl(glCompileShader, shader); }
void GLS::AttachShader(GLuint program, GLuint shader) { gl(glAttachShader, program, shader); }
void GLS::LinkProgram(GLuint program) { gl(glLinkProgram, program); }
void GLS::GetShaderiv(GLuint shader, GLenum pname, GLint* params) { gl(glGetShaderiv, shader, pname, params); }
void GLS::GetProgramiv(GLuint program, GLenum pname, GLint* params) { gl(glGetProgramiv, program, pname, params); }
void GLS::DeleteShader(GLuint shader) { gl(glDeleteShader, shader); }
void GLS::DeleteProgram(GLuint program) { gl(glDeleteProgram, program); }

GLint GLS::GetAttribLocation(GLuint program, const std::string& name) {
  // The name is copied into gobuf_, so the pointer GL gets stays valid only until gobuf_ is next
  // used.
  return gl(glGetAttribLocation, program, gobufStr(name));
}

GLint GLS::GetUniformLocation(GLuint program, const std::string& name) {
  return gl(glGetUniformLocation, program, gobufStr(name));
}

std::string GLS::GetShaderInfoLog(GLuint shader) { return infoLog(shader, glGetShaderiv, glGetShaderInfoLog); }
std::string GLS::GetProgramInfoLog(GLuint program) { return infoLog(program, glGetProgramiv, glGetProgramInfoLog); }

// GL counts the log's terminating zero byte in its length; the text stops before it.
std::string GLS::infoLog(GLuint object, void (*getiv)(GLuint, GLenum, GLint*),
                         void (*getLog)(GLuint, GLsizei, GLsizei*, GLchar*)) {
  GLint length = 0;
  gl(getiv, object, static_cast<GLenum>(GL_INFO_LOG_LENGTH), &length);
  // A zero or negative length means there is no log, and the second GL call is not made.
  if (length <= 0) return "";
  const auto n = static_cast<std::size_t>(length);
  // gobufSize keeps one byte more than n, so the log and its terminating zero fit.
  gobufSize(n);
  gl(getLog, object, length, static_cast<GLsizei*>(nullptr), gobuf_.data());
  // strnlen stops at the terminating zero but never reads past n, e.g. a length of 12 gives 11
  // characters.
  return std::string(gobuf_.data(), strnlen(gobuf_.data(), n));
}

void GLS::UseProgram(Program& program) {
  // Handle 0 aborts before anything reaches GL.
  if (program.Handle() == 0) Abort("Invalid program");
  gl(glUseProgram, program.Handle());
  // prog_ holds a plain pointer, so the Program must outlive its use here.
  prog_ = &program;
  // insert's second is true only for a program not seen since the last reset, so each one is
  // logged once.
  if (programs_.insert(&program).second) {
    Log().Debug("New Program activated. Total: %d", static_cast<int>(programs_.size()));
  }
}

std::unique_ptr<Program> GLS::NewProgram() { return std::make_unique<Program>(*this); }

// Keeps one byte more than asked for.
void GLS::gobufSize(std::size_t size) {
  // Only grows; assign discards the old contents, e.g. the initial 1024 bytes become 1025 zeroed
  // bytes when 1024 is asked for.
  if (gobuf_.size() < size + 1) gobuf_.assign(size + 1, 0);
}

const char* GLS::gobufStr(const std::string& s) {
  // Asks for s.size() + 1, so with the extra byte the buffer holds at least s.size() + 2 and the
  // zero always fits.
  gobufSize(s.size() + 1);
  std::memcpy(gobuf_.data(), s.data(), s.size());
  gobuf_[s.size()] = 0;
  return gobuf_.data();
}

void GLS::cbufSize(std::size_t size) {
  // Only grows; a new buffer replaces the old one without keeping its contents.
  if (size <= cbufSize_) return;
  if (size > kMaxSourceSize) Abort("shader source too large");
  cbuf_ = std::make_unique<char[]>(size);
  cbufSize_ = size;
}

const char* GLS::cbufStr(const std::string& s) {
  // The +1 leaves room for the terminating zero written after the copy.
  cbufSize(s.size() + 1);
  std::memcpy(cbuf_.get(), s.data(), s.size());
  cbuf_[s.size()] = 0;
  return cbuf_.get();
}

}  // namespace gls
