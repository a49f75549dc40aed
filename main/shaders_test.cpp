// The demo's programs on Mesa: they build as the demo registers them, the
// materials feed them, and the pictures follow the formulas where those give
// exact values.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "demo_data.h"
#include "gls/glapi.h"
#include "gls/program.h"
#include "gls/test_helpers.h"
#include "image/rgba.h"
#include "materials.h"
#include "material/standard.h"
#include "renderer/shaman.h"
#include "shaders.h"
#include "texture/texture2d.h"

namespace demo {
namespace {

const math32::Color kWhite{1, 1, 1};
constexpr int kSize = 8;  // framebuffer side; texture tests use textures of this size
constexpr float kPi = 3.14159265358979f;

std::string ReadSource(const char* name) {
  const auto bytes = data::Store().ReadFile(util::Sprintf("data/shaders/%s.glsl", name));
  EXPECT_TRUE(bytes.ok()) << name;
  return bytes.ok() ? std::string(bytes.value().begin(), bytes.value().end()) : std::string();
}

// The sources and programs, registered as the demo does at start-up.
void RegisterDemoShaders(renderer::Shaman& sm) {
  auto src = demo::ReadShaderSources(data::Store());
  ASSERT_TRUE(src.ok()) << src.error().message;
  demo::RegisterShaders(sm, *src);
}

// The specs of a draw lit by the demo's one ambient and one point light.
renderer::ShaderSpecs DemoSpecs(const std::string& program, int textures) {
  renderer::ShaderSpecs s;
  s.Name = program;
  s.UseLights = material::UseLightAll;
  s.AmbientLightsMax = 1;
  s.PointLightsMax = 1;
  s.MatTexturesMax = textures;
  return s;
}

using Pixels = std::vector<float>;  // RGBA, bottom row first

struct Rgba {
  float r, g, b, a;
};

Rgba At(const Pixels& px, int x, int y, int width = kSize) {
  const float* p = &px[4 * (static_cast<size_t>(y) * width + x)];
  return {p[0], p[1], p[2], p[3]};
}

std::shared_ptr<texture::Texture2D> Texture(const std::function<image::Pixel(int x, int y)>& texel,
                                            int width = kSize, int height = kSize) {
  auto rgba = std::make_shared<image::RGBA>(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rgba->Set(x, y, texel(x, y));
  return texture::NewTexture2DFromRGBA(rgba);
}

float Unit(uint8_t v) { return v / 255.0f; }

// A manager holding the engine's library and the demo's programs, a small
// off-screen target and a quad over all of it: object x, y in -1..1 are the
// clip coordinates, texture coordinates 0..1.
class DemoShaders : public ::testing::Test {
 protected:
  void SetUp() override {
    gs = gls::NewGLS();
    ASSERT_NE(gs, nullptr);
    sm.Init(*gs);
    ASSERT_TRUE(sm.AddDefaultShaders().ok());
    RegisterDemoShaders(sm);
  }

  void Target(GLint format, int width = kSize, int height = kSize) {
    width_ = width;
    height_ = height;
    const GLuint tex = gs->GenTexture();
    gs->BindTexture(GL_TEXTURE_2D, tex);
    gs->TexImage2D(GL_TEXTURE_2D, 0, format, width, height, GL_RGBA, GL_FLOAT, nullptr);
    gs->BindFramebuffer(GL_FRAMEBUFFER, gs->GenFramebuffer());
    gs->FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    ASSERT_EQ(gls::glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    gs->Viewport(0, 0, width, height);
  }

  // Four vertices of position (location 0), normal (1) and texture coordinates.
  void Quad(GLuint texcoordLocation) {
    const std::vector<float> v = {
        -1, -1, 0, 0, 0, 1, 0, 0,  // position, normal, texcoord
        1,  -1, 0, 0, 0, 1, 1, 0,  //
        -1, 1,  0, 0, 0, 1, 0, 1,  //
        1,  1,  0, 0, 0, 1, 1, 1,
    };
    gs->BindVertexArray(gs->GenVertexArray());
    gs->BindBuffer(GL_ARRAY_BUFFER, gs->GenBuffer());
    gs->BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v, GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    const GLuint locations[] = {0, 1, texcoordLocation};
    const GLint sizes[] = {3, 3, 2};
    const uint32_t offsets[] = {0, 3 * sizeof(float), 6 * sizeof(float)};
    for (int i = 0; i < 3; ++i) {
      gs->EnableVertexAttribArray(locations[i]);
      gs->VertexAttribPointer(locations[i], sizes[i], GL_FLOAT, false, stride, offsets[i]);
    }
  }

  GLint Location(const char* name) { return gs->GetUniformLocation(gs->Prog()->Handle(), name); }

  // Identity matrices; an ambient light of `ambient` and a black point light,
  // so that a lit colour is the picture times the ambient light.
  void SceneUniforms(float ambient) {
    const float identity4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float identity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float amb[3] = {ambient, ambient, ambient};
    const float point[9] = {0, 0, 0, 0, 0, 1, 0, 0, 0};
    gs->UniformMatrix4fv(Location("ModelViewMatrix"), 1, false, identity4);
    gs->UniformMatrix4fv(Location("MVP"), 1, false, identity4);
    gs->UniformMatrix3fv(Location("NormalMatrix"), 1, false, identity3);
    gs->Uniform3fv(Location("AmbientLightColor"), 1, amb);
    gs->Uniform3fv(Location("PointLight"), 3, point);
  }

  // The material drawn over the whole target, without blending.
  Pixels Draw(material::Standard& m, GLint format = GL_RGBA8, float ambient = 1) {
    Target(format);
    Quad(3);
    m.SetBlending(material::Blending::None);
    const auto set = sm.SetProgram(DemoSpecs(m.Shader(), m.TextureCount()));
    EXPECT_TRUE(set.ok()) << set.error().message;
    SceneUniforms(ambient);
    m.RenderSetup(*gs);
    return Render();
  }

  Pixels Render() {
    gs->ClearColor(0.25f, 0.25f, 0.25f, 0.25f);
    gs->Clear(GL_COLOR_BUFFER_BIT);
    gs->DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    Pixels px(4 * static_cast<size_t>(width_) * height_);
    gls::glReadPixels(0, 0, width_, height_, GL_RGBA, GL_FLOAT, px.data());
    return px;
  }

  std::unique_ptr<gls::GLS> gs;
  renderer::Shaman sm;  // after gs: its programs go first
  int width_ = 0;
  int height_ = 0;
};

// The object x (or y) at the centre of pixel i.
float Object(int i) { return -1 + 2 * (i + 0.5f) / kSize; }

TEST_F(DemoShaders, EveryProgramBuildsForTheDemosLightsAndTextures) {
  const struct {
    const char* program;
    int textures;
  } cases[] = {
      {"shaderNimbra", 0}, {"shaderBloom", 1}, {"shaderScroll", 2}, {"shaderWarp", 0}, {"shaderHeartBeat", 1},
  };
  for (const auto& c : cases) {
    const auto set = sm.SetProgram(DemoSpecs(c.program, c.textures));
    EXPECT_TRUE(set.ok()) << c.program << ": " << (set.ok() ? "" : set.error().message);
  }
}

TEST_F(DemoShaders, ThePostProcessingPairBuildsAsWritten) {
  auto program = gs->NewProgram();
  program->AddShader(GL_VERTEX_SHADER, ReadSource("orvppvert"));
  program->AddShader(GL_FRAGMENT_SHADER, ReadSource("orvppfrag"));
  const auto built = program->Build();
  EXPECT_TRUE(built.ok()) << built.error().message;
}

TEST_F(DemoShaders, MaterialsUploadTheirValuesAfterTheStandardSetUp) {
  struct Expected {
    const char* uniform;
    std::vector<float> values;
  };
  const struct {
    const char* label;
    std::function<std::shared_ptr<UniformMaterial>()> make;
    int textures;
    std::vector<Expected> uniforms;
  } cases[] = {
      {"scroll", [] { return NewScrollMaterial(kWhite); }, 2, {}},
      {"bloom",
       [] {
         auto m = NewBloomMaterial(kWhite);
         m->fTime = 1.25f;
         return m;
       },
       1,
       {{"bloomTime", {1.25f}}}},
      {"fresh warp", [] { return NewWarpMaterial(kWhite); }, 0, {{"warpTime", {0}}, {"warpFade", {1}}}},
      {"warp",
       [] {
         auto m = NewWarpMaterial(kWhite);
         m->fTime = 3.5f;
         m->fFade = 0.25f;
         return m;
       },
       0,
       {{"warpTime", {3.5f}}, {"warpFade", {0.25f}}}},
      {"nimbra",
       [] {
         auto m = NewNimbraMaterial(kWhite);
         m->fTime = 52.5f;
         m->fScene = 9;
         m->fSceneTime = 0.75f;
         return m;
       },
       0,
       {{"nimbraTime", {52.5f}}, {"nimbraScene", {9}}, {"nimbraSceneTime", {0.75f}}}},
      {"fresh heartbeat",
       [] { return NewHeartBeatMaterial(kWhite); },
       1,
       {{"heartbeatTime", {0}},
        {"heartbeatHue", {0.3f}},
        {"heartbeatSpeed", {8}},
        {"heartbeatSize", {1}},
        {"heartbeatCenter", {0.5f, 0}}}},
      {"heartbeat",
       [] {
         auto m = NewHeartBeatMaterial(kWhite);
         m->fTime = 2;
         m->fHue = 1;
         m->fSpeed = 3;
         m->fSize = 2;
         m->fCenter = {0, -1};
         return m;
       },
       1,
       {{"heartbeatTime", {2}},
        {"heartbeatHue", {1}},
        {"heartbeatSpeed", {3}},
        {"heartbeatSize", {2}},
        {"heartbeatCenter", {0, -1}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto m = c.make();
    material::Standard plain(m->Shader(), kWhite);
    for (int i = 0; i < c.textures; ++i) {
      auto tex = Texture([](int, int) { return image::Pixel{}; }, 1, 1);
      m->AddTexture(tex);
      plain.AddTexture(tex);
    }
    ASSERT_TRUE(sm.SetProgram(DemoSpecs(m->Shader(), c.textures)).ok());

    const gls::Stats before = gs->Stats();
    plain.RenderSetup(*gs);
    const uint64_t standardSets = (gs->Stats() - before).Unisets;
    const gls::Stats mid = gs->Stats();
    m->RenderSetup(*gs);
    EXPECT_EQ((gs->Stats() - mid).Unisets, standardSets + c.uniforms.size());

    for (const Expected& e : c.uniforms) {
      const GLint location = Location(e.uniform);
      ASSERT_GE(location, 0) << e.uniform;
      std::vector<float> got(e.values.size(), -99);
      gls::glGetUniformfv(gs->Prog()->Handle(), location, got.data());
      EXPECT_EQ(got, e.values) << e.uniform;
    }
  }
}

TEST_F(DemoShaders, AUniformTheProgramLacksIsSkippedQuietly) {
  auto m = NewBloomMaterial(kWhite);
  m->SetShader("shaderWarp");  // no "bloomTime" there
  ASSERT_TRUE(sm.SetProgram(DemoSpecs("shaderWarp", 0)).ok());
  const gls::Stats before = gs->Stats();
  m->RenderSetup(*gs);
  EXPECT_EQ((gs->Stats() - before).Unisets, 2u);  // "Material" and the skipped "bloomTime"
}

TEST_F(DemoShaders, BloomBreathesFromThePlainTextureToFourTimesIt) {
  const auto pattern = [](int x, int y) {
    return image::Pixel{static_cast<uint8_t>(20 * x), static_cast<uint8_t>(30 * y), 90, 255};
  };
  const auto flat = [](int, int) { return image::Pixel{40, 20, 10, 128}; };
  const struct {
    const char* label;
    float time;
    std::function<image::Pixel(int, int)> texel;
    float gain;  // on every channel, up to the target's 1
  } cases[] = {
      {"no blur at 3 pi / 2", 1.5f * kPi, pattern, 1},
      // Spread 0.8, intensity 3: a flat texture quadruples, at the borders too.
      {"full blur at pi / 2", 0.5f * kPi, flat, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto m = NewBloomMaterial(kWhite);
    m->AddTexture(Texture(c.texel));
    m->fTime = c.time;
    const Pixels px = Draw(*m);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const image::Pixel t = c.texel(x, y);
        const Rgba got = At(px, x, y);
        const float want[4] = {Unit(t.R), Unit(t.G), Unit(t.B), Unit(t.A)};
        const float have[4] = {got.r, got.g, got.b, got.a};
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(have[k], std::min(1.0f, want[k] * c.gain), 1.5f / 255) << x << "," << y;
      }
    }
  }
}

// The red or white glow at object (x, y) for the default centre, speed and size.
float HeartbeatGlow(float time, float x, float y) {
  const float a = std::fmod(time * 8, 4 * kPi);
  const float ring = a < 2 * kPi ? std::fabs(std::sin(a) / 1.5f) : 0;
  return std::pow(0.001f, (std::hypot(x - 0.5f, y) - ring) * 0.6f);
}

TEST_F(DemoShaders, HeartbeatGlowsAroundItsCentreAndCutsOutBlackTexels) {
  // Black and warm texels in a checker; the texture is sampled upside down.
  const auto texel = [](int x, int y) {
    return (x + y) % 2 ? image::Pixel{0, 0, 0, 255} : image::Pixel{200, 100, 50, 255};
  };
  const struct {
    const char* label;
    float time;
    float hue;
    std::function<Rgba(Rgba t, float glow)> want;  // for a warm texel; black ones get alpha 0 once time runs
  } cases[] = {
      {"off at time 0", 0, 0.3f, [](Rgba t, float) { return t; }},
      {"red", 0.1f, 0.3f, [](Rgba t, float c) { return Rgba{c + t.r, t.g, t.b, 1}; }},
      {"white", 0.1f, 1.0f,
       [](Rgba t, float c) {
         const float w = std::cbrt(1 - std::exp(-c));
         return Rgba{w + t.r / 2, w + t.g / 2, w + t.b / 2, 1};
       }},
      {"a hue between the modes shows the texture", 0.1f, 0.5f, [](Rgba t, float) { return t; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto m = NewHeartBeatMaterial(kWhite);
    m->AddTexture(Texture(texel));
    m->fTime = c.time;
    m->fHue = c.hue;
    const Pixels px = Draw(*m);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const image::Pixel t = texel(x, kSize - 1 - y);
        const Rgba got = At(px, x, y);
        if (t.R == 0) {
          EXPECT_EQ(got.a, c.time == 0 ? 1.0f : 0.0f) << x << "," << y;
          continue;
        }
        Rgba want = c.want({Unit(t.R), Unit(t.G), Unit(t.B), Unit(t.A)}, HeartbeatGlow(c.time, Object(x), Object(y)));
        const float have[4] = {got.r, got.g, got.b, got.a};
        const float expect[4] = {want.r, want.g, want.b, want.a};
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(have[k], std::min(1.0f, expect[k]), 2.0f / 255) << x << "," << y;
      }
    }
  }
}

TEST_F(DemoShaders, ScrollShowsTheBackgroundThroughTheLettersOnly) {
  // Text columns: black, white, grey, and green (no red: still a hole).
  const image::Pixel text[] = {{0, 0, 0, 255}, {255, 255, 255, 255}, {128, 128, 128, 255}, {0, 255, 0, 255}};
  const auto letter = [&](int x, int) { return text[x / 2]; };
  // The background is read at half the texture coordinates: its lower-left
  // quarter, texel for texel.
  const auto background = [](int x, int y) {
    return image::Pixel{static_cast<uint8_t>(16 * x), static_cast<uint8_t>(255 - 16 * y), 77, 255};
  };
  auto m = NewScrollMaterial(kWhite);
  m->AddTexture(Texture(background, 2 * kSize, 2 * kSize));
  m->AddTexture(Texture(letter));
  const Pixels px = Draw(*m);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const image::Pixel g = text[x / 2];
      const image::Pixel b = background(x, y);
      const Rgba got = At(px, x, y);
      if (g.R == 0) {
        EXPECT_EQ(got.r + got.g + got.b + got.a, 0.0f) << x << "," << y;
        continue;
      }
      EXPECT_NEAR(got.r, Unit(b.R) * Unit(g.R), 1.5f / 255) << x << "," << y;
      EXPECT_NEAR(got.g, Unit(b.G) * Unit(g.G), 1.5f / 255) << x << "," << y;
      EXPECT_NEAR(got.b, Unit(b.B) * Unit(g.B), 1.5f / 255) << x << "," << y;
      EXPECT_EQ(got.a, 1.0f) << x << "," << y;
    }
  }
}

bool Finite(const Pixels& px) {
  for (float v : px)
    if (!std::isfinite(v)) return false;
  return true;
}

float MaxDifference(const Pixels& a, const Pixels& b) {
  float most = 0;
  for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::fabs(a[i] - b[i]));
  return most;
}

TEST_F(DemoShaders, WarpIsOpaqueOnlyWhereItShowsSomething) {
  const struct {
    float time;
    float fade;
    float minMean;  // of the opaque pixels' brightest channel; half the flash's blue halfway through it
  } cases[] = {
      {0, 1, 0},      {2.8f, 1, 0},     {3.5f, 1, 0}, {4.35f, 1, 0.5f}, {4.4999f, 1, 0.8f}, {4.5f, 1, 0},
      {4.5001f, 1, 0.8f}, {5, 1, 0}, {10, 1, 0},   {22, 1, 0},       {4.35f, 0, 0},      {10, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(util::Sprintf("time %g fade %g", c.time, c.fade));
    auto m = NewWarpMaterial(kWhite);
    m->fTime = c.time;
    m->fFade = c.fade;
    const Pixels px = Draw(*m, GL_RGBA32F);
    ASSERT_TRUE(Finite(px));
    float sum = 0;
    int opaque = 0;
    for (int i = 0; i < kSize * kSize; ++i) {
      const Rgba p = At(px, i % kSize, i / kSize);
      const float top = std::max({p.r, p.g, p.b});
      if (p.a == 0) {
        EXPECT_EQ(top, 0.0f);
        continue;
      }
      EXPECT_EQ(p.a, 1.0f);
      EXPECT_GE(top, 0.005f);
      sum += top;
      ++opaque;
    }
    if (c.fade == 0) {
      EXPECT_EQ(opaque, 0);
    }
    if (c.minMean > 0) {
      ASSERT_EQ(opaque, kSize * kSize);  // the flash covers everything
      EXPECT_GE(sum / opaque, c.minMean);
    }
  }
}

TEST_F(DemoShaders, NimbraIsBlackOutsideItsPictureScenesAndWithoutLight) {
  const struct {
    float scene;
    float time;
    float ambient;
  } cases[] = {
      {0, 1, 1},  {3, 20, 1},  {5, 35, 1},  {20, 148, 1}, {-1, 1, 1},
      {6, 45, 0}, {9, 60, 0}, {13, 100, 0}, {17, 120, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(util::Sprintf("scene %g time %g ambient %g", c.scene, c.time, c.ambient));
    auto m = NewNimbraMaterial(kWhite);
    m->fScene = c.scene;
    m->fTime = c.time;
    const Pixels px = Draw(*m, GL_RGBA32F, c.ambient);
    for (int i = 0; i < kSize * kSize; ++i) {
      const Rgba p = At(px, i % kSize, i / kSize);
      EXPECT_EQ(p.r + p.g + p.b, 0.0f);
      EXPECT_EQ(p.a, 1.0f);
    }
  }
}

TEST_F(DemoShaders, NimbraPicturesStayFiniteAndTheFractalFadeEndsOnTheFractal) {
  const auto picture = [&](float scene, float time, float sceneTime) {
    auto m = NewNimbraMaterial(kWhite);
    m->fScene = scene;
    m->fTime = time;
    m->fSceneTime = sceneTime;
    return Draw(*m, GL_RGBA32F);
  };
  const struct {
    float scene;
    float time;
  } sweep[] = {{6, 38.5f}, {6, 39.9f}, {7, 40}, {7, 40.1f}, {6, 45}, {8, 52.9f}, {9, 53},
               {10, 54}, {12, 90}, {13, 113}, {18, 147.5f}};
  bool lit = false;
  for (const auto& s : sweep) {
    const Pixels px = picture(s.scene, s.time, 0.5f);
    EXPECT_TRUE(Finite(px)) << "scene " << s.scene << " time " << s.time;
    for (float v : px) lit = lit || (v > 0 && v < 1);
  }
  EXPECT_TRUE(lit);

  // Over the one-second scene the triangles give way to the fractal, and a
  // last frame past the second stays on the fractal.
  const Pixels penrose = picture(7, 53, 0);
  const Pixels fractal = picture(9, 53, 0);
  ASSERT_GT(MaxDifference(penrose, fractal), 0.1f);
  EXPECT_LT(MaxDifference(picture(8, 53, 0), penrose), 1e-5f);
  EXPECT_LT(MaxDifference(picture(8, 53, 1), fractal), 1e-5f);
  EXPECT_LT(MaxDifference(picture(8, 53, 1.05f), fractal), 1e-5f);
}

// The post-processing pass over a square texture of size² texels.
class PostPass : public DemoShaders {
 protected:
  Pixels Pass(const std::vector<float>& texels, float time, int size = kSize) {
    if (!program_) {
      program_ = gs->NewProgram();
      program_->AddShader(GL_VERTEX_SHADER, ReadSource("orvppvert"));
      program_->AddShader(GL_FRAGMENT_SHADER, ReadSource("orvppfrag"));
      const auto built = program_->Build();
      EXPECT_TRUE(built.ok()) << built.error().message;
    }
    Target(GL_RGBA32F, size, size);
    Quad(2);
    gs->UseProgram(*program_);
    gs->ActiveTexture(GL_TEXTURE0);
    gs->BindTexture(GL_TEXTURE_2D, gs->GenTexture());
    gs->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, size, size, GL_RGBA, GL_FLOAT, texels);
    gs->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gs->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gs->Uniform1i(Location("screenTexture"), 0);
    gs->Uniform1fv(Location("ppTime"), 1, &time);
    const float yres = 1080;
    gs->Uniform1fv(Location("ppYres"), 1, &yres);
    gs->Disable(GL_BLEND);
    return Render();
  }

  std::unique_ptr<gls::Program> program_;
};

// Vertical stripes of one texel: white on the even columns, black on the odd
// ones, or shades of them when `grey`.
std::vector<float> Stripes(int size, float alpha, bool grey) {
  std::vector<float> texels;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float v = x % 2 ? 0.0f : 1.0f;
      if (grey) {
        texels.insert(texels.end(), {v, v, v, alpha});
      } else {
        texels.insert(texels.end(), {v, 0.5f * v + 0.25f, 0.1f * y, alpha});
      }
    }
  return texels;
}

TEST_F(PostPass, CopiesThePictureUntilTheNinthSecond) {
  const std::vector<float> texels = Stripes(kSize, 0.5f, false);
  for (float time : {0.0f, 8.9f, 9.0f}) {
    std::vector<float> want = texels;
    for (size_t i = 3; i < want.size(); i += 4) want[i] = 1;  // the pass writes opaque pixels
    EXPECT_EQ(Pass(texels, time), want) << time;
  }
}

TEST_F(PostPass, BendsTheChannelsApartAfterTheNinthSecond) {
  constexpr int size = 64;
  const std::vector<float> texels = Stripes(size, 1, true);
  const Pixels px = Pass(texels, 10, size);
  ASSERT_TRUE(Finite(px));
  // Red and blue are read at differently bent places: towards the corners
  // some pixel gets one channel's stripe but not the other's; at the centre
  // nothing bends.
  int fringes = 0;
  for (int i = 0; i < size * size; ++i) {
    const Rgba p = At(px, i % size, i / size, size);
    fringes += (p.r > 0.5f) != (p.b > 0.5f);
  }
  EXPECT_GT(fringes, 0);
  const Rgba centre = At(px, size / 2, size / 2, size);
  EXPECT_EQ(centre.r > 0.5f, centre.b > 0.5f);
}

}  // namespace
}  // namespace demo
