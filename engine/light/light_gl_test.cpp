/*
 * Uploads each kind of light on a real GL context and reads every element of every light array
 * back. It checks that one uniform call writes the light's record, in view space, at the element
 * its index selects, and that a repeated upload reuses the cached location.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "gls/program.h"
#include "light/ambient.h"
#include "light/directional.h"
#include "light/point.h"
#include "light/spot.h"
#include "math32/test_support.h"
#include "testsupport/gltest.h"

namespace {

using math32::Vector3;

// Every element of every array is live, so each can be read back.
const char* const kVertex =
    "#version 330 core\n"
    "uniform vec3 AmbientLightColor[2];\n"
    "uniform vec3 DirLight[4];\n"
    "uniform vec3 PointLight[6];\n"
    "uniform vec3 SpotLight[10];\n"
    "void main() {\n"
    "  vec3 s = AmbientLightColor[0] + AmbientLightColor[1];\n"
    "  for (int i = 0; i < 4; i++) s += DirLight[i];\n"
    "  for (int i = 0; i < 6; i++) s += PointLight[i];\n"
    "  for (int i = 0; i < 10; i++) s += SpotLight[i];\n"
    "  gl_Position = vec4(s, 1.0);\n"
    "}\n";

const math32::Color kWhite{1, 1, 1};

// Builds render info whose view and projection matrices come from a camera after `place` has moved
// or turned it.
core::RenderInfo SeenFrom(const std::function<void(camera::Camera&)>& place) {
  auto cam = camera::New(1);
  place(*cam);
  core::RenderInfo rinfo;
  cam->ViewMatrix(rinfo.ViewMatrix);
  cam->ProjMatrix(rinfo.ProjMatrix);
  return rinfo;
}

void AtOrigin(camera::Camera&) {}

struct Upload {
  const char* name;
  std::function<std::shared_ptr<light::ILight>()> make;
  std::function<void(camera::Camera&)> camera;
  int32_t idx;
  const char* uniform;
  int first;                   // the first element the light should write
  std::vector<Vector3> want;   // from `first` on; all other elements stay zero
};

// A light of n vec3s with index i starts at element n·i: the second point light (3 vec3s) starts
// at 3, the second directional (2) at 2 and the second spot (5) at 5. A point record's third vec3
// holds linear decay, quadratic decay and a zero filler. Seen from (0, 0, 3), a point at (2, 2,
// 10) sits at (2, 2, 7).
std::vector<Upload> Uploads() {
  return {
      {"point light of intensity 0", [] { return light::NewPoint(kWhite, 0); }, AtOrigin, 0, "PointLight", 0,
       {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}}},
      {"point light raised to 5",
       [] {
         auto p = light::NewPoint(kWhite, 0);
         p->SetIntensity(5);
         return p;
       },
       AtOrigin, 0, "PointLight", 0, {{5, 5, 5}, {0, 0, 0}, {1, 1, 0}}},
      {"point light seen from (0, 0, 3)",
       [] {
         auto p = light::NewPoint(kWhite, 1);
         p->SetPosition(2, 2, 10);
         return p;
       },
       [](camera::Camera& c) { c.SetPosition(0, 0, 3); }, 0, "PointLight", 0, {{1, 1, 1}, {2, 2, 7}, {1, 1, 0}}},
      {"second point light",
       [] {
         auto p = light::NewPoint(kWhite, 1);
         p->SetColor({1, 0, 0.5f});
         p->SetIntensity(2);
         p->SetLinearDecay(0.5f);
         p->SetQuadraticDecay(0.25f);
         p->SetPosition(1, 2, 3);
         return p;
       },
       AtOrigin, 1, "PointLight", 3, {{2, 0, 1}, {1, 2, 3}, {0.5f, 0.25f, 0}}},
      {"ambient light", [] { return light::NewAmbient({1, 0.5f, 0}, 0.5f); }, AtOrigin, 0, "AmbientLightColor", 0,
       {{0.5f, 0.25f, 0}}},
      {"second ambient light, intensity changed",
       [] {
         auto a = light::NewAmbient({1, 0.5f, 0}, 0.5f);
         a->SetIntensity(2);
         return a;
       },
       AtOrigin, 1, "AmbientLightColor", 1, {{2, 1, 0}}},
      {"directional light, camera moved only",
       [] {
         auto d = light::NewDirectional({0, 1, 0}, 3);
         d->SetPosition(0, 0, 1);
         return d;
       },
       [](camera::Camera& c) { c.SetPosition(5, 5, 5); }, 1, "DirLight", 2, {{0, 3, 0}, {0, 0, 1}}},
      {"directional light, camera turned a quarter about Y",
       [] {
         // A quarter turn of the camera about Y carries the world direction (0, 0, 1) to (-1, 0,
         // 0) in view space, whereas moving the camera leaves it unchanged.
         auto d = light::NewDirectional(kWhite, 1);
         d->SetPosition(0, 0, 1);
         return d;
       },
       [](camera::Camera& c) { c.SetRotation(0, float(M_PI / 2), 0); }, 0, "DirLight", 0, {{1, 1, 1}, {-1, 0, 0}}},
      {"second spot light turned down",
       [] {
         // Turned a quarter about X, the spot's direction becomes (0, -1, 0), and its position (1,
         // 0, 0) seen from (0, 0, 3) is (1, 0, -3).
         auto s = light::NewSpot(kWhite, 0.5f);
         s->SetPosition(1, 0, 0);
         s->SetRotation(float(M_PI / 2), 0, 0);
         s->SetAngularDecay(2);
         s->SetCutoffAngle(0.5f);
         s->SetLinearDecay(3);
         s->SetQuadraticDecay(4);
         return s;
       },
       [](camera::Camera& c) { c.SetPosition(0, 0, 3); }, 1, "SpotLight", 5,
       {{0.5f, 0.5f, 0.5f}, {1, 0, -3}, {0, -1, 0}, {2, 0.5f, 3}, {4, 0, 0}}},
  };
}

struct Arrays {
  const char* name;
  int size;
};
// These sizes match the shader's declarations: two records of each kind.
constexpr Arrays kArrays[] = {{"AmbientLightColor", 2}, {"DirLight", 4}, {"PointLight", 6}, {"SpotLight", 10}};

// Looks up one element such as PointLight[3] and reads its three floats back; a missing element
// fails the test and reads as zero.
Vector3 Read(GLuint program, const std::string& element) {
  const GLint location = gls::glGetUniformLocation(program, element.c_str());
  EXPECT_GE(location, 0) << element;
  float v[3] = {};
  if (location >= 0) gls::glGetUniformfv(program, location, v);
  return {v[0], v[1], v[2]};
}

TEST(LightsOnMesa, UploadTheirRecordInViewSpaceAtTheirElement) {
  testsupport::GLContext();
  auto gs = gls::GLS::New();
  ASSERT_TRUE(gs.ok()) << gs.error().message;
  for (const auto& u : Uploads()) {
    SCOPED_TRACE(u.name);
    // A fresh program for each case starts every uniform at zero, so any element the light should
    // not touch must still read zero.
    auto program = (*gs)->NewProgram();
    program->AddShader(GL_VERTEX_SHADER, kVertex);
    ASSERT_TRUE(program->Build().ok());
    (*gs)->UseProgram(*program);

    auto lamp = u.make();
    const gls::Stats before = (*gs)->Stats();
    lamp->RenderSetup(**gs, SeenFrom(u.camera), u.idx);
    // The whole record, of any kind, goes up in one uniform call.
    EXPECT_EQ(((*gs)->Stats() - before).Unisets, 1u);

    for (const auto& a : kArrays) {
      for (int i = 0; i < a.size; ++i) {
        const std::string element = util::Sprintf("%s[%d]", a.name, i);
        // k is the element's offset from the light's first element, or -1 for the other arrays;
        // only offsets within `want` may be non-zero.
        const int k = a.name == std::string(u.uniform) ? i - u.first : -1;
        const bool written = k >= 0 && k < static_cast<int>(u.want.size());
        EXPECT_TRUE(math32::Near(Read(program->Handle(), element), written ? u.want[k] : Vector3{}, 1e-6f)) << element;
      }
    }
  }
}

TEST(LightsOnMesa, LookUpTheElementOnlyWhenTheIndexOrProgramChanges) {
  testsupport::GLContext();
  auto gs = gls::GLS::New();
  ASSERT_TRUE(gs.ok());
  auto program = (*gs)->NewProgram();
  program->AddShader(GL_VERTEX_SHADER, kVertex);
  ASSERT_TRUE(program->Build().ok());
  (*gs)->UseProgram(*program);

  auto lamp = light::NewPoint(kWhite, 1);
  const core::RenderInfo rinfo;
  lamp->RenderSetup(**gs, rinfo, 1);
  const gls::Stats first = (*gs)->Stats();
  // With the same index and program, the cached location serves without any lookup, leaving the
  // single GL call that sets the uniform.
  lamp->RenderSetup(**gs, rinfo, 1);
  const gls::Stats again = (*gs)->Stats() - first;
  EXPECT_EQ(again.UnilocHits + again.UnilocMiss, 0u);
  EXPECT_EQ(again.Glcalls, 1u);

  // With index 0 the record occupies elements 0 to 2, so the position (0, 4, 0) lands in
  // PointLight[1].
  lamp->SetPosition(0, 4, 0);
  lamp->RenderSetup(**gs, rinfo, 0);
  EXPECT_TRUE(math32::Near(Read(program->Handle(), "PointLight[1]"), Vector3{0, 4, 0}));
}

}  // namespace
