/*
 * Tests that a Standard material's RenderSetup drives a live GL context as intended. Each test
 * builds a Scene whose vertex shader keeps every element of the material uniforms active, then
 * sets up one or more materials on its GLS. It then reads back what reached GL through glGet
 * queries: fixed-function state through GLState, uniform values through Scene, and the texture
 * bound on each unit. GLState's defaults are the state a default material leaves, so each case
 * states only its differences. The GLS counters show which state the caches let through on a
 * second set-up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gls/program.h"
#include "gls/test_helpers.h"
#include "material/standard.h"

namespace material {
namespace {

// Every element of the material's uniforms is live, so each can be read back.
const char* const kVertex =
    "#version 330 core\n"
    "uniform vec3 Material[6];\n"
    "uniform sampler2D MatTexture[2];\n"
    "uniform vec2 MatTexinfo[6];\n"
    "void main() {\n"
    "  vec3 s = vec3(0.0);\n"
    "  for (int i = 0; i < 6; i++) s += Material[i];\n"
    "  vec2 t = vec2(0.0);\n"
    "  for (int i = 0; i < 6; i++) t += MatTexinfo[i];\n"
    "  gl_Position = vec4(s, 1.0) + texture(MatTexture[0], t) + texture(MatTexture[1], t);\n"
    "}\n";

const math32::Color kWhite{1, 1, 1};

// A state object with the test program current.
struct Scene {
  // Declared before program, because members initialise in declaration order and program is made
  // by gs; program is also destroyed first.
  std::unique_ptr<gls::GLS> gs = gls::NewGLS();
  std::unique_ptr<gls::Program> program = gs->NewProgram();

  Scene() {
    program->AddShader(GL_VERTEX_SHADER, kVertex);
    const auto built = program->Build();
    EXPECT_TRUE(built.ok()) << built.error().message;
    // The material's uniform uploads go to the program in use, so it is made current before any
    // set-up.
    gs->UseProgram(*program);
  }

  // A negative location means the name is not an active uniform; the failure message names it, and
  // the value is returned regardless.
  GLint Location(const std::string& name) const {
    const GLint location = gls::glGetUniformLocation(program->Handle(), name.c_str());
    EXPECT_GE(location, 0) << name;
    return location;
  }
  // Reads the array one element at a time by its indexed name and keeps the first `components`
  // values of each. The three-float buffer, preset to -1, fits either width, so MatTexinfo with 6
  // elements of 2 components yields 12 floats.
  std::vector<float> Floats(const char* uniform, int elements, int components) const {
    std::vector<float> values;
    for (int i = 0; i < elements; ++i) {
      float v[3] = {-1, -1, -1};
      gls::glGetUniformfv(program->Handle(), Location(util::Sprintf("%s[%d]", uniform, i)), v);
      values.insert(values.end(), v, v + components);
    }
    return values;
  }
  GLint Sampler(int element) const {
    GLint unit = -1;
    gls::glGetUniformiv(program->Handle(), Location(util::Sprintf("MatTexture[%d]", element)), &unit);
    return unit;
  }
};

// Room for two values, as a query such as GL_POLYGON_MODE can write a pair; only the first is
// returned.
GLint Integer(GLenum pname) {
  GLint v[2] = {};
  gls::glGetIntegerv(pname, v);
  return v[0];
}

bool Enabled(GLenum cap) { return gls::glIsEnabled(cap) == GL_TRUE; }

using Configure = std::function<void(Standard&)>;

std::shared_ptr<Standard> Configured(const Configure& setup) {
  auto m = NewStandard(kWhite);
  setup(*m);
  return m;
}

// The GL state a draw leaves behind that materials set.
struct GLState {
  // Each default is what a default Standard leaves after its set-up: the "default" case below
  // expects this object unchanged.
  bool cull = true;
  GLint frontFace = GL_CCW;
  bool blend = true;
  GLint equationRGB = GL_FUNC_ADD;
  GLint equationAlpha = GL_FUNC_ADD;
  GLint srcRGB = GL_SRC_ALPHA;
  GLint dstRGB = GL_ONE_MINUS_SRC_ALPHA;
  GLint srcAlpha = GL_SRC_ALPHA;
  GLint dstAlpha = GL_ONE_MINUS_SRC_ALPHA;
  bool depthTest = true;
  bool depthMask = true;
  GLint depthFunc = GL_LEQUAL;
  GLint polygonMode = GL_FILL;
  float offsetFactor = 0;
  float offsetUnits = 0;

  friend bool operator==(const GLState&, const GLState&) = default;

  static GLState Read() {
    GLState s;
    s.cull = Enabled(GL_CULL_FACE);
    s.frontFace = Integer(GL_FRONT_FACE);
    s.blend = Enabled(GL_BLEND);
    s.equationRGB = Integer(GL_BLEND_EQUATION_RGB);
    s.equationAlpha = Integer(GL_BLEND_EQUATION_ALPHA);
    s.srcRGB = Integer(GL_BLEND_SRC_RGB);
    s.dstRGB = Integer(GL_BLEND_DST_RGB);
    s.srcAlpha = Integer(GL_BLEND_SRC_ALPHA);
    s.dstAlpha = Integer(GL_BLEND_DST_ALPHA);
    s.depthTest = Enabled(GL_DEPTH_TEST);
    s.depthMask = Integer(GL_DEPTH_WRITEMASK) == GL_TRUE;
    s.depthFunc = Integer(GL_DEPTH_FUNC);
    s.polygonMode = Integer(GL_POLYGON_MODE);
    gls::glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &s.offsetFactor);
    gls::glGetFloatv(GL_POLYGON_OFFSET_UNITS, &s.offsetUnits);
    return s;
  }
};

// Lets EXPECT_EQ print both sides on a mismatch: enums in hex, flags as 0 or 1, and the depth test
// and mask as two adjacent digits, so "depth 10" means the test is on and writes are off.
std::ostream& operator<<(std::ostream& os, const GLState& s) {
  return os << "cull " << s.cull << " front 0x" << std::hex << s.frontFace << " blend " << s.blend << " eq 0x"
            << s.equationRGB << "/0x" << s.equationAlpha << " rgb 0x" << s.srcRGB << "/0x" << s.dstRGB
            << " alpha 0x" << s.srcAlpha << "/0x" << s.dstAlpha << " depth " << s.depthTest << s.depthMask
            << " 0x" << s.depthFunc << " polygon 0x" << s.polygonMode << std::dec << " offset " << s.offsetFactor
            << "," << s.offsetUnits;
}

// Blending factors are checked for colour and alpha alike, so both pairs get the same values.
void Factors(GLState& s, GLint src, GLint dst) {
  s.srcRGB = s.srcAlpha = src;
  s.dstRGB = s.dstAlpha = dst;
}

// Each case sets up its materials in order on one new Scene, so a later material starts from the
// GL state and caches the earlier one left. The state read back is compared with the defaults as
// edited by `want`.
TEST(StandardOnMesa, SetsTheGLStateOfItsSideDepthPolygonAndBlending) {
  const auto unchanged = [](Standard&) {};
  const struct {
    const char* label;
    std::vector<Configure> materials;  // set up in this order; the last one's state is checked
    std::function<void(GLState&)> want;  // the change from a default material's state
  } cases[] = {
      {"default", {unchanged}, [](GLState&) {}},
      {"back side", {[](Standard& m) { m.SetSide(Side::Back); }}, [](GLState& s) { s.frontFace = GL_CW; }},
      {"double side", {[](Standard& m) { m.SetSide(Side::Double); }}, [](GLState& s) { s.cull = false; }},
      {"unknown side keeps the previous draw's",
       {[](Standard& m) { m.SetSide(Side::Back); }, [](Standard& m) { m.SetSide(static_cast<Side>(7)); }},
       [](GLState& s) { s.frontFace = GL_CW; }},
      {"no blending", {[](Standard& m) { m.SetBlending(Blending::None); }}, [](GLState& s) { s.blend = false; }},
      {"additive", {[](Standard& m) { m.SetBlending(Blending::Additive); }},
       [](GLState& s) { Factors(s, GL_SRC_ALPHA, GL_ONE); }},
      {"subtractive", {[](Standard& m) { m.SetBlending(Blending::Subtractive); }},
       [](GLState& s) { Factors(s, GL_ZERO, GL_ONE_MINUS_SRC_COLOR); }},
      {"multiply after additive",
       {[](Standard& m) { m.SetBlending(Blending::Additive); },
        [](Standard& m) { m.SetBlending(Blending::Multiply); }},
       [](GLState& s) { Factors(s, GL_ZERO, GL_SRC_COLOR); }},
      {"custom blending leaves GL_BLEND as the previous draw left it",
       {[](Standard& m) { m.SetBlending(Blending::None); },
        [](Standard& m) {
          m.SetBlending(Blending::Custom);
          m.SetBlendEquations(GL_FUNC_SUBTRACT, GL_MAX);
          m.SetBlendFactors(GL_ONE, GL_ZERO, GL_DST_ALPHA, GL_SRC_COLOR);
        }},
       [](GLState& s) {
         // The first material turned GL_BLEND off and Custom does not turn it back on, yet its
         // equations and factors still reach GL.
         s.blend = false;
         s.equationRGB = GL_FUNC_SUBTRACT;
         s.equationAlpha = GL_MAX;
         s.srcRGB = GL_ONE;
         s.dstRGB = GL_ZERO;
         s.srcAlpha = GL_DST_ALPHA;
         s.dstAlpha = GL_SRC_COLOR;
       }},
      {"normal after custom",
       {[](Standard& m) {
          // The default material that follows must restore both equations and all four factors, so
          // nothing of this set-up remains in the expected state.
          m.SetBlending(Blending::Custom);
          m.SetBlendEquations(GL_MIN, GL_MAX);
          m.SetBlendFactors(GL_ONE, GL_ZERO, GL_DST_ALPHA, GL_SRC_COLOR);
        },
        unchanged},
       [](GLState&) {}},
      {"depth test and writes off, depth function LESS",
       {[](Standard& m) {
         m.SetDepthTest(false);
         m.SetDepthMask(false);
         m.SetDepthFunc(GL_LESS);
       }},
       [](GLState& s) {
         s.depthTest = false;
         s.depthMask = false;
         s.depthFunc = GL_LESS;
       }},
      {"wireframe with a polygon offset",
       {[](Standard& m) {
         // Wireframe shows as polygon mode GL_LINE; the offset is given as factor, then units.
         m.SetWireframe(true);
         m.SetPolygonOffset(1.5f, -2);
       }},
       [](GLState& s) {
         s.polygonMode = GL_LINE;
         s.offsetFactor = 1.5f;
         s.offsetUnits = -2;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new Scene per case, so no GLS caches carry over from the previous case.
    Scene scene;
    for (const Configure& setup : c.materials) Configured(setup)->RenderSetup(*scene.gs);
    GLState want;
    c.want(want);
    EXPECT_EQ(GLState::Read(), want);
  }
}

// The second set-up's GL calls count what the caches let through: 1 when nothing changed, which is
// the Material upload itself, and 2 when exactly one piece of state differs.
TEST(StandardOnMesa, LeavesStateThatIsAlreadySetToTheCaches) {
  const auto unchanged = [](Standard&) {};
  const struct {
    const char* label;
    Configure first;
    Configure second;
    uint64_t glcalls;  // made by the second set-up
  } cases[] = {
      {"the same state: only the block", unchanged, unchanged, 1},
      {"back side, then front: the front face only", [](Standard& m) { m.SetSide(Side::Back); }, unchanged, 2},
      {"then wireframe: the polygon mode only", unchanged, [](Standard& m) { m.SetWireframe(true); }, 2},
      {"then additive: the factors only", unchanged, [](Standard& m) { m.SetBlending(Blending::Additive); }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Scene scene;
    Configured(c.first)->RenderSetup(*scene.gs);
    // Stats are cumulative, so the difference of two snapshots counts only the second set-up.
    const gls::Stats before = scene.gs->Stats();
    Configured(c.second)->RenderSetup(*scene.gs);
    const gls::Stats delta = scene.gs->Stats() - before;
    EXPECT_EQ(delta.Glcalls, c.glcalls);
    // The Material block is uploaded on every set-up, changed or not.
    EXPECT_EQ(delta.Unisets, 1u);
  }
}

// The white case traces the constructor's defaults through the record: ambient and diffuse 1,
// specular 0.5, emission 0, then (30, 1, 0) for shininess, opacity and point size, and zeros for
// point rotation and the two fillers.
TEST(StandardOnMesa, UploadsItsColoursAndParametersAsSixVec3) {
  const struct {
    const char* label;
    Configure setup;
    std::vector<float> want;
  } cases[] = {
      {"white", [](Standard&) {},
       {1, 1, 1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 0, 0, 0, 30, 1, 0, 0, 0, 0}},
      {"every setter",
       [](Standard& m) {
         m.SetColor({0.1f, 0.2f, 0.3f});
         m.SetSpecularColor({0.4f, 0.5f, 0.6f});
         m.SetEmissiveColor({0.7f, 0.8f, 0.9f});
         m.SetShininess(12);
         m.SetOpacity(0.25f);
       },
       {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 12, 0.25f, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Scene scene;
    auto m = Configured(c.setup);
    EXPECT_EQ(m->Shader(), "standard");
    m->RenderSetup(*scene.gs);
    EXPECT_EQ(scene.Floats("Material", 6, 3), c.want);
  }
}

GLint BoundOnUnit(int unit) {
  gls::glActiveTexture(GL_TEXTURE0 + unit);
  return Integer(GL_TEXTURE_BINDING_2D);
}

TEST(StandardOnMesa, BindsEachTextureToItsListPositionAndElements) {
  Scene scene;
  auto first = texture::NewTexture2DFromRGBA(std::make_shared<image::RGBA>(1, 1));
  auto second = texture::NewTexture2DFromRGBA(std::make_shared<image::RGBA>(1, 1));
  first->SetOffset(0.5f, 0.25f);
  second->SetRepeat(4, 8);
  second->SetVisible(false);
  auto m = NewStandard(kWhite);
  m->AddTexture(first);
  m->AddTexture(second);
  EXPECT_EQ(m->TextureCount(), 2);
  m->RenderSetup(*scene.gs);

  EXPECT_EQ(scene.Sampler(0), 0);
  EXPECT_EQ(scene.Sampler(1), 1);
  // Three vec2 per texture in list order: offset, repeat, then a pair whose second value is 1 for
  // the visible first texture and 0 for the hidden second.
  EXPECT_EQ(scene.Floats("MatTexinfo", 6, 2), (std::vector<float>{0.5f, 0.25f, 1, 1, 1, 1, 0, 0, 4, 8, 1, 0}));
  const GLint firstName = BoundOnUnit(0);
  const GLint secondName = BoundOnUnit(1);
  EXPECT_NE(firstName, secondName);

  // A texture shared with another material stays one GL texture.
  Scene again;
  auto other = NewStandard(kWhite);
  // Incref gives the same texture to a second material set up on another GLS.
  other->AddTexture(second->Incref());
  other->RenderSetup(*again.gs);
  EXPECT_EQ(BoundOnUnit(0), secondName);
  // The second GLS counts no textures of its own: the name bound on unit 0 is the one the first
  // scene created.
  EXPECT_EQ(again.gs->Stats().Textures, 0);
}

// A Blending value cast from an integer, which RenderSetup does not recognise, aborts the set-up
// with the matched message.
TEST(StandardDeathTest, AbortsOnAnInvalidBlending) {
  // The threadsafe style runs the death statement in a freshly started copy of the test binary
  // rather than in a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Scene scene;
        auto m = NewStandard(kWhite);
        m->SetBlending(static_cast<Blending>(6));
        m->RenderSetup(*scene.gs);
      },
      "Invalid blending");
}

// Caught where it is given, not at the next set-up.
TEST(MaterialDeathTest, RefusesANullTexture) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(NewStandard(kWhite)->AddTexture(nullptr), "Material.AddTexture: the texture is null");
}

}  // namespace
}  // namespace material
