// The post-processor's target and pass on the real GL, drawing into the
// test window's 64 × 64 framebuffer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>

#include "geometry/plane.h"
#include "graphic/mesh.h"
#include "image/rgba.h"
#include "renderer/postprocessor.h"
#include "renderer/scene_test_helpers.h"
#include "texture/texture2d.h"

namespace renderer {
namespace {

constexpr const char* kPassVertex = R"(#version 330 core
layout(location = 0) in vec3 Position;
layout(location = 2) in vec2 Texcoord;
out vec2 uv;
void main() {
    uv = Texcoord;
    gl_Position = vec4(Position, 1.0);
}
)";

// The first column shows the uniforms (ppTime in red, ppYres in green, in
// 255ths); the rest copies the scene.
constexpr const char* kPassFragment = R"(#version 330 core
in vec2 uv;
uniform sampler2D Scene;
uniform float ppTime;
uniform float ppYres;
out vec4 FragColor;
void main() {
    if (gl_FragCoord.x < 1.0) {
        FragColor = vec4(ppTime / 255.0, ppYres / 255.0, 0.0, 1.0);
    } else {
        FragColor = vec4(texture(Scene, uv).rgb, 1.0);
    }
}
)";

// The target is 8 × 4; the window part drawn into is 64 × 32.
constexpr int kTargetWidth = 8;
constexpr int kTargetHeight = 4;
constexpr int kWindowWidth = 64;
constexpr int kWindowHeight = 32;

// An orthographic camera that sees x in -2..2 and y in -1..1, and a plane
// over the left half of that view.
class PassTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    scene->Remove(cam.get());
    cam = camera::NewOrthographic(2, 0.1f, 10, 2, camera::Vertical);
    cam->SetPosition(0, 0, 2);
    scene->Add(cam);
  }

  std::shared_ptr<graphic::Mesh> addLeftPlane(std::shared_ptr<material::Standard> mat) {
    auto left = graphic::NewMesh(geometry::NewPlane(2, 2), std::move(mat));
    left->SetPosition(-1, 0, 0);
    scene->Add(left);
    return left;
  }

  std::unique_ptr<Postprocessor> newPass() {
    return r->CreatePostprocessor(kTargetWidth, kTargetHeight, kPassVertex, kPassFragment);
  }

  // Target pixels at (2, 2) and (6, 2), one in each half.
  std::array<image::Pixel, 2> targetHalves(const Postprocessor& pp) {
    gs->BindFramebuffer(GL_FRAMEBUFFER, pp.Framebuffer());
    const std::array<image::Pixel, 2> halves = {ReadPixel(2, 2), ReadPixel(6, 2)};
    gs->BindFramebuffer(GL_FRAMEBUFFER, 0);
    return halves;
  }
};

TEST_F(PassTest, StretchesTheTargetOverAWindowOfAnotherSize) {
  addLeftPlane(Unlit({1, 0, 0}));
  const auto pp = newPass();
  EXPECT_EQ(pp->Time(), 0);
  EXPECT_EQ(pp->Yres(), kTargetHeight);

  // The second frame starts with the pass program current.
  for (int frame = 1; frame <= 2; ++frame) {
    SCOPED_TRACE(frame);
    pp->Render(kWindowWidth, kWindowHeight, *scene, *cam, 100);

    EXPECT_EQ(pp->Time(), 100);
    EXPECT_EQ(pp->Yres(), kWindowHeight);
    EXPECT_EQ(gs->GetViewport(), (std::array<GLint, 4>{0, 0, kWindowWidth, kWindowHeight}));
    ExpectRgb(ReadPixel(0, 16), {100, kWindowHeight, 0});
    ExpectRgb(ReadPixel(4, 16), {255, 0, 0});
    ExpectRgb(ReadPixel(31, 31), {255, 0, 0});
    ExpectRgb(ReadPixel(32, 0), {0, 0, 0});
    ExpectRgb(ReadPixel(63, 16), {0, 0, 0});
    ExpectRgb(ReadPixel(32, 48), {255, 255, 255});  // cleared, outside the pass
    const auto halves = targetHalves(*pp);
    ExpectRgb(halves[0], {255, 0, 0});
    ExpectRgb(halves[1], {0, 0, 0});
  }
}

TEST_F(PassTest, ShowsTheTargetWhateverStateTheSceneLeaves) {
  auto green = std::make_shared<image::RGBA>(1, 1);
  green->Fill({0, 255, 0, 255});
  struct Case {
    const char* name;
    std::function<void(material::Standard&)> change;
  };
  const Case cases[] = {
      {"plain", [](material::Standard&) {}},
      {"two textures leave unit 1 active",
       [&](material::Standard& m) {
         m.AddTexture(texture::NewTexture2DFromRGBA(green));
         m.AddTexture(texture::NewTexture2DFromRGBA(green));
       }},
      {"the back side culls front faces", [](material::Standard& m) { m.SetSide(material::Side::Back); }},
      {"wireframe", [](material::Standard& m) { m.SetWireframe(true); }},
      {"additive blending", [](material::Standard& m) { m.SetBlending(material::Blending::Additive); }},
      {"subtractive blending", [](material::Standard& m) { m.SetBlending(material::Blending::Subtractive); }},
      {"a scene that fails still gets its pass", [](material::Standard& m) { m.SetShader("missing"); }},
  };
  const auto pp = newPass();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mat = Unlit({1, 0, 0});
    c.change(*mat);
    const auto left = addLeftPlane(mat);
    pp->Render(kWindowWidth, kWindowHeight, *scene, *cam, 0);
    const std::array<image::Pixel, 2> window = {ReadPixel(16, 16), ReadPixel(48, 16)};
    const auto halves = targetHalves(*pp);
    ExpectRgb(window[0], halves[0]);
    ExpectRgb(window[1], halves[1]);
    scene->Remove(left.get());
  }
}

// The next frame draws into the target's texture, so no unit may still hold it.
TEST_F(PassTest, LeavesTheTargetUnboundAfterThePass) {
  addLeftPlane(Unlit({1, 0, 0}));
  const auto pp = newPass();
  for (int frame = 1; frame <= 2; ++frame) {
    SCOPED_TRACE(frame);
    pp->Render(kWindowWidth, kWindowHeight, *scene, *cam, 0);
    GLint active = 0;
    GLint bound = -1;
    gls::glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    gls::glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(active, GL_TEXTURE0);
    EXPECT_EQ(bound, 0);
    ExpectRgb(ReadPixel(16, 16), {255, 0, 0});
  }
}

using PassDeathTest = PassTest;

TEST_F(PassDeathTest, EndsTheProgramWhenTheTargetOrTheProgramCannotBeMade) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The log goes to standard output; the death test reads standard error.
  const auto fatal = [](const std::function<void()>& create) {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    create();
  };
  EXPECT_DEATH(
      fatal([&] { r->CreatePostprocessor(kTargetWidth, kTargetHeight, kPassVertex, "#version 330 core\nnope\n"); }),
      "F:BRASK/RENDERER:can't create shader: .*Fragment");
  EXPECT_DEATH(fatal([&] { r->CreatePostprocessor(0, 0, kPassVertex, kPassFragment); }),
               "F:BRASK/RENDERER:Can't create frame buffer");
}

}  // namespace
}  // namespace renderer
