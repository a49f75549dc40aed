/*
 * Runs the state object against a real Mesa GL context: the state New leaves behind, when each
 * cached setter calls GL or counts a skip, the blend cache shared by the plain and separate
 * setters, and whether settings, uploads, program use, long names and sources, and info logs
 * really reach GL. Results are read back with the raw gls::gl* functions, which bypass the state
 * object, so those reads add nothing to Stats.
 */
#include "gls/gls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "gls/program.h"
#include "gls/test_helpers.h"

namespace {

using gls::GLS;
using gls::NewGLS;

// Asks GL directly for one integer; the query goes around GLS, so it neither counts a call nor
// touches any cache.
GLint GetInteger(GLenum pname) {
  GLint v = 0;
  gls::glGetIntegerv(pname, &v);
  return v;
}

TEST(GLSOnMesa, NewSetsTheDefaultState) {
  const auto gs = NewGLS();
  // The capabilities New leaves enabled; the Enable case in the next test depends on GL_BLEND
  // being one of them.
  for (GLenum cap : {GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND, GL_PROGRAM_POINT_SIZE, GL_MULTISAMPLE,
                     GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT}) {
    EXPECT_EQ(gls::glIsEnabled(cap), GL_TRUE) << cap;
  }
  const struct {
    GLenum pname;
    GLint value;
  } integers[] = {
      {GL_DEPTH_FUNC, GL_LEQUAL},          {GL_FRONT_FACE, GL_CCW},
      {GL_CULL_FACE_MODE, GL_BACK},        {GL_BLEND_EQUATION_RGB, GL_FUNC_ADD},
      {GL_BLEND_EQUATION_ALPHA, GL_FUNC_ADD}, {GL_BLEND_SRC_RGB, GL_SRC_ALPHA},
      {GL_BLEND_SRC_ALPHA, GL_SRC_ALPHA},  {GL_BLEND_DST_RGB, GL_ONE_MINUS_SRC_ALPHA},
      {GL_BLEND_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {GL_STENCIL_CLEAR_VALUE, 0},
  };
  for (const auto& i : integers) EXPECT_EQ(GetInteger(i.pname), i.value) << i.pname;
  // Filled with -1 so that a query that wrote nothing fails instead of matching zero.
  GLfloat color[4] = {-1, -1, -1, -1};
  gls::glGetFloatv(GL_COLOR_CLEAR_VALUE, color);
  EXPECT_EQ(color[0], 0.0f);
  EXPECT_EQ(color[1], 0.0f);
  EXPECT_EQ(color[2], 0.0f);
  EXPECT_EQ(color[3], 1.0f);
  GLfloat depth = 0;
  gls::glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
  EXPECT_EQ(depth, 1.0f);

  // New counts its own work: only GL calls, with no objects made and nothing skipped.
  const gls::Stats& s = gs->Stats();
  EXPECT_EQ(s.Vaos + s.Buffers + s.Textures, 0);
  EXPECT_EQ(s.Caphits + s.UnilocHits + s.UnilocMiss + s.Unisets + s.Drawcalls + s.Fbos + s.Rbos, 0u);
  // The exact number of GL calls New makes while setting the default state; any change to that
  // state changes this number.
  EXPECT_EQ(s.Glcalls, 16u);
  EXPECT_EQ(s.Glskipped, 0u);
  // New never calls Viewport, so the recorded viewport is still all zeros.
  EXPECT_EQ(gs->GetViewport(), (std::array<GLint, 4>{0, 0, 0, 0}));
  EXPECT_EQ(gs->Prog(), nullptr);
}

// Each case shows whether a setting starts out known to the cache after New: a known default is
// skipped, while an unknown one (a capability New did not set, the depth mask, the polygon mode)
// calls GL the first time.
TEST(GLSOnMesa, TheCacheCallsGLOnlyForAChange) {
  using Step = std::function<void(GLS&)>;
  // NaN never equals itself, so a cache comparison with NaN always finds a change.
  const float nan = std::nanf("");
  // `before` runs ahead of the snapshot, so only `step` is measured; `calls` is 0 or 1 because
  // each step is one setter call, and `caphits` is 1 only for a skipped Enable or Disable.
  const struct {
    const char* what;
    Step before;
    Step step;
    uint64_t calls;
    uint64_t caphits;
  } cases[] = {
      {"Enable of a default capability", nullptr, [](GLS& g) { g.Enable(GL_BLEND); }, 0, 1},
      {"Disable of a default capability", nullptr, [](GLS& g) { g.Disable(GL_BLEND); }, 1, 0},
      {"Disable twice", [](GLS& g) { g.Disable(GL_BLEND); }, [](GLS& g) { g.Disable(GL_BLEND); }, 0, 1},
      {"first Enable of another capability", nullptr, [](GLS& g) { g.Enable(GL_SCISSOR_TEST); }, 1, 0},
      {"first Disable of another capability", nullptr, [](GLS& g) { g.Disable(GL_SCISSOR_TEST); }, 1, 0},
      {"the default front face", nullptr, [](GLS& g) { g.FrontFace(GL_CCW); }, 0, 0},
      {"another front face", nullptr, [](GLS& g) { g.FrontFace(GL_CW); }, 1, 0},
      {"the default depth function", nullptr, [](GLS& g) { g.DepthFunc(GL_LEQUAL); }, 0, 0},
      {"another depth function", nullptr, [](GLS& g) { g.DepthFunc(GL_LESS); }, 1, 0},
      {"first DepthMask", nullptr, [](GLS& g) { g.DepthMask(true); }, 1, 0},
      {"DepthMask again", [](GLS& g) { g.DepthMask(true); }, [](GLS& g) { g.DepthMask(true); }, 0, 0},
      {"DepthMask changed", [](GLS& g) { g.DepthMask(true); }, [](GLS& g) { g.DepthMask(false); }, 1, 0},
      {"the default blend equation", nullptr, [](GLS& g) { g.BlendEquation(GL_FUNC_ADD); }, 0, 0},
      {"the default blend factors", nullptr, [](GLS& g) { g.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }, 0,
       0},
      {"first PolygonMode", nullptr, [](GLS& g) { g.PolygonMode(GL_FRONT_AND_BACK, GL_FILL); }, 1, 0},
      {"PolygonMode again", [](GLS& g) { g.PolygonMode(GL_FRONT_AND_BACK, GL_LINE); },
       [](GLS& g) { g.PolygonMode(GL_FRONT_AND_BACK, GL_LINE); }, 0, 0},
      {"first PolygonOffset equal to the reset values", nullptr, [](GLS& g) { g.PolygonOffset(-1, -1); }, 0, 0},
      {"PolygonOffset changed", nullptr, [](GLS& g) { g.PolygonOffset(0, 0); }, 1, 0},
      {"PolygonOffset with NaN", [&](GLS& g) { g.PolygonOffset(nan, 0); }, [&](GLS& g) { g.PolygonOffset(nan, 0); },
       1, 0},
      {"first LineWidth 0", nullptr, [](GLS& g) { g.LineWidth(0); }, 0, 0},
      {"LineWidth 1", nullptr, [](GLS& g) { g.LineWidth(1); }, 1, 0},
      {"LineWidth again", [](GLS& g) { g.LineWidth(1); }, [](GLS& g) { g.LineWidth(1); }, 0, 0},
      {"LineWidth NaN", [&](GLS& g) { g.LineWidth(nan); }, [&](GLS& g) { g.LineWidth(nan); }, 1, 0},
      {"first ActiveTexture", nullptr, [](GLS& g) { g.ActiveTexture(GL_TEXTURE0); }, 1, 0},
      {"ActiveTexture again", [](GLS& g) { g.ActiveTexture(GL_TEXTURE1); },
       [](GLS& g) { g.ActiveTexture(GL_TEXTURE1); }, 0, 0},
  };
  for (const auto& c : cases) {
    // A fresh state object per case, so no case sees cache entries that an earlier case left
    // behind.
    const auto gs = NewGLS();
    if (c.before) c.before(*gs);
    const gls::Stats before = gs->Stats();
    c.step(*gs);
    const gls::Stats d = gs->Stats() - before;
    EXPECT_EQ(d.Glcalls, c.calls) << c.what;
    // One setter either calls GL or counts one skip, so with calls 0 the skip is 1 and with calls
    // 1 it is 0.
    EXPECT_EQ(d.Glskipped, 1 - c.calls) << c.what;
    EXPECT_EQ(d.Caphits, c.caphits) << c.what;
  }
}

// The separate setters move every blend entry off the default, so the plain calls that follow must
// each reach GL.
TEST(GLSOnMesa, PlainAndSeparateBlendSettersShareOneCache) {
  const auto gs = NewGLS();
  gs->BlendEquationSeparate(GL_FUNC_SUBTRACT, GL_FUNC_ADD);
  gs->BlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ONE);
  gls::Stats before = gs->Stats();
  gs->BlendEquation(GL_FUNC_ADD);
  gs->BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // One call for BlendEquation and one for BlendFunc: each plain call updates both its colour and
  // its alpha entries at once.
  EXPECT_EQ((gs->Stats() - before).Glcalls, 2u);
  EXPECT_EQ(GetInteger(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
  EXPECT_EQ(GetInteger(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
  EXPECT_EQ(GetInteger(GL_BLEND_DST_ALPHA), GL_ONE_MINUS_SRC_ALPHA);

  // What a plain call set, the same separate call finds already in place.
  before = gs->Stats();
  // These repeat exactly what the plain calls set, so both are skipped.
  gs->BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
  gs->BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ((gs->Stats() - before).Glcalls, 0u);
}

TEST(GLSOnMesa, CachedSettingsReachGL) {
  const auto gs = NewGLS();
  // Each setter here moves away from a default or an unknown value, so each one reaches GL.
  gs->Disable(GL_CULL_FACE);
  gs->FrontFace(GL_CW);
  gs->DepthFunc(GL_GREATER);
  gs->DepthMask(false);
  gs->LineWidth(1);
  gs->PolygonOffset(2, 3);
  gs->ActiveTexture(GL_TEXTURE3);
  // Read back with raw GL to show the cached setters did more than update the cache.
  EXPECT_EQ(gls::glIsEnabled(GL_CULL_FACE), GL_FALSE);
  EXPECT_EQ(GetInteger(GL_FRONT_FACE), GL_CW);
  EXPECT_EQ(GetInteger(GL_DEPTH_FUNC), GL_GREATER);
  EXPECT_EQ(GetInteger(GL_DEPTH_WRITEMASK), GL_FALSE);
  EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
  GLfloat factor = 0, units = 0;
  gls::glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
  gls::glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
  EXPECT_EQ(factor, 2.0f);
  EXPECT_EQ(units, 3.0f);
  // Puts depth writes and texture unit 0 back, so later tests on the same context start from them.
  gs->DepthMask(true);
  gs->ActiveTexture(GL_TEXTURE0);
}

TEST(GLSOnMesa, ViewportIsRecorded) {
  const auto gs = NewGLS();
  // Viewport always calls GL and records its four values for GetViewport.
  gs->Viewport(1, 2, 30, 40);
  EXPECT_EQ(gs->GetViewport(), (std::array<GLint, 4>{1, 2, 30, 40}));
  GLint v[4] = {};
  gls::glGetIntegerv(GL_VIEWPORT, v);
  EXPECT_EQ(v[2], 30);
  EXPECT_EQ(v[3], 40);
}

TEST(GLSOnMesa, GenCallsCountTheirObjects) {
  const auto gs = NewGLS();
  const GLuint names[] = {gs->GenBuffer(), gs->GenVertexArray(), gs->GenTexture(), gs->GenFramebuffer(),
                          gs->GenRenderbuffer()};
  // GL hands out 0 only for "no object", so every name must be nonzero.
  for (GLuint n : names) EXPECT_NE(n, 0u);
  const gls::Stats& s = gs->Stats();
  EXPECT_EQ(s.Buffers, 1);
  EXPECT_EQ(s.Vaos, 1);
  EXPECT_EQ(s.Textures, 1);
  // Fbos and Rbos are unsigned counters, Buffers, Vaos and Textures signed ones, hence the two
  // literal types.
  EXPECT_EQ(s.Fbos, 1u);
  EXPECT_EQ(s.Rbos, 1u);
}

TEST(GLSOnMesa, EmptyPixelDataReachesGLAsNoData) {
  const auto gs = NewGLS();
  gs->BindTexture(GL_TEXTURE_2D, gs->GenTexture());
  const std::vector<uint8_t> none;
  // An empty vector becomes a Data with a null address, so GL gets no pixel pointer for the 0 by 0
  // image.
  gs->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, none);
  const uint8_t pixel[4] = {1, 2, 3, 4};
  gs->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, std::span<const uint8_t>(pixel));
  uint8_t back[4] = {};
  // The 1 by 1 upload is read back whole to show the span's bytes reached GL.
  gls::glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(pixel, pixel + 4));
  gs->BindTexture(GL_TEXTURE_2D, 0);
}

// The smallest vertex stage that builds on its own.
const char* const kVertex = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";

TEST(GLSOnMesa, UseProgramAlwaysCallsGLAndLogsANewProgramOnce) {
  const auto gs = NewGLS();
  auto program = gs->NewProgram();
  program->AddShader(GL_VERTEX_SHADER, kVertex);
  ASSERT_TRUE(program->Build().ok());
  gls::LogCapture log;
  // The first activation of this program writes the one log line.
  gs->UseProgram(*program);
  const gls::Stats before = gs->Stats();
  // UseProgram has no cache: making the current program current again still costs one GL call.
  gs->UseProgram(*program);
  EXPECT_EQ((gs->Stats() - before).Glcalls, 1u);
  EXPECT_EQ(gs->Prog(), program.get());
  EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(program->Handle()));
  // A program already made current is not logged again, so two activations leave one line.
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"New Program activated. Total: 1"});
}

TEST(GLSOnMesaDeathTest, UseProgramOfAnUnbuiltProgramAborts) {
  // The threadsafe style runs the death test in a fresh run of the test binary instead of a plain
  // fork, and the GL context is made there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        const auto gs = NewGLS();
        gs->UseProgram(*gs->NewProgram());
      },
      "Invalid program");
}

TEST(GLSOnMesa, NamesAndSourcesOfAnyLengthReachGLWhole) {
  const auto gs = NewGLS();
  // A comment longer than 5000 characters makes the source buffer grow past 5000 bytes.
  const std::string padding(5000, ' ');
  auto program = gs->NewProgram();
  program->AddShader(GL_VERTEX_SHADER, "#version 330 core\n//" + padding +
                                           "\nuniform vec4 Color;\nvoid main() { gl_Position = Color; }\n");
  ASSERT_TRUE(program->Build().ok());
  EXPECT_GT(gs->SourceBufferSize(), 5000u);
  const GLuint handle = program->Handle();
  // GL sees the name only up to its zero byte, so it finds "Color" and ignores the 2000 characters
  // after it.
  const std::string longName = std::string("Color") + '\0' + std::string(2000, 'x');
  EXPECT_EQ(gs->GetUniformLocation(handle, longName), gls::glGetUniformLocation(handle, "Color"));
  // A long name the program lacks gives -1, and the name buffer still has to hold all of it.
  EXPECT_EQ(gs->GetUniformLocation(handle, std::string(2000, 'y')), -1);
  EXPECT_EQ(gs->GetUniformLocation(handle, "Color"), gls::glGetUniformLocation(handle, "Color"));
  EXPECT_GT(gs->NameBufferSize(), 2000u);

  // A shorter source after the long one is not mixed with its rest.
  const std::size_t grown = gs->SourceBufferSize();
  auto shorter = gs->NewProgram();
  shorter->AddShader(GL_VERTEX_SHADER, kVertex);
  EXPECT_TRUE(shorter->Build().ok());
  EXPECT_EQ(gs->SourceBufferSize(), grown);
}

TEST(GLSOnMesa, InfoLogsComeBackWithoutTheirZeroByte) {
  const auto gs = NewGLS();
  // A shader that compiles without messages gives an empty log.
  const GLuint clean = gs->CreateShader(GL_VERTEX_SHADER);
  gs->ShaderSource(clean, kVertex);
  gs->CompileShader(clean);
  EXPECT_EQ(gs->GetShaderInfoLog(clean), "");
  const GLuint broken = gs->CreateShader(GL_VERTEX_SHADER);
  gs->ShaderSource(broken, "#version 330 core\nvoid main() {\n");
  gs->CompileShader(broken);
  const std::string log = gs->GetShaderInfoLog(broken);
  GLint length = 0;
  gls::glGetShaderiv(broken, GL_INFO_LOG_LENGTH, &length);
  // GL's log length counts the terminating zero byte, which the returned string leaves out.
  EXPECT_EQ(log.size() + 1, static_cast<std::size_t>(length));
  EXPECT_EQ(log.find('\0'), std::string::npos);
  gs->DeleteShader(clean);
  gs->DeleteShader(broken);
}

}  // namespace
