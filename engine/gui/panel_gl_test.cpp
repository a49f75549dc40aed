// A panel drawn by the renderer through its own draw unit on the real GL,
// with and without a texture on its material, on windows of scale 1 and
// more. The panel reaches the window's scale through the GUI manager, so the
// test opens the window itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "camera/camera.h"
#include "core/node.h"
#include "gui/panel.h"
#include "image/rgba.h"
#include "renderer/renderer.h"
#include "renderer/scene_test_helpers.h"
#include "texture/texture2d.h"
#include "util/result.h"
#include "window/glfw.h"
#include "window/window.h"

namespace gui {
namespace {

constexpr int kSize = 64;  // the target drawn into
// Wider than the narrowest window Windows makes (it widens a narrower one,
// and the scale is taken from the size asked for).
constexpr int kWindowSize = 256;

gls::GLS& WindowGls() {
  static const bool opened = [] {
    if (auto st = window::Init(kWindowSize, kWindowSize, "panel test"); !st) {
      std::fprintf(stderr, "window::Init: %s (is there a display? run under xvfb-run)\n", st.error().message.c_str());
      std::abort();
    }
    return true;
  }();
  (void)opened;
  return window::Get().Gls();
}

// Makes the window's framebuffer `scale` times its size, as on a scaled
// desktop: the window's own size callback hears of a window that much
// smaller than its framebuffer.
void SetWindowScale(std::pair<double, double> scale) {
  GLFWwindow* w = dynamic_cast<window::GlfwWindow&>(window::Get()).Handle();
  const GLFWwindowsizefun onSize = glfwSetWindowSizeCallback(w, nullptr);
  glfwSetWindowSizeCallback(w, onSize);
  const auto [width, height] = window::Get().GetFramebufferSize();
  onSize(w, static_cast<int>(width / scale.first), static_cast<int>(height / scale.second));
  EXPECT_EQ(window::Get().GetScale(), scale);
}

// Puts the window back at scale 1 however the test leaves its scope, a
// failed ASSERT among the ways: the tests after it share the window.
struct ScaleRestored {
  ScaleRestored() = default;
  ScaleRestored(const ScaleRestored&) = delete;
  ScaleRestored& operator=(const ScaleRestored&) = delete;
  ~ScaleRestored() { SetWindowScale({1, 1}); }
};

constexpr image::Pixel kCleared{0, 0, 0, 255}, kBorder{0, 0, 255, 255}, kPadding{0, 255, 0, 255},
    kContent{255, 0, 0, 255}, kWhite{255, 255, 255, 255}, kYellow{255, 255, 0, 255}, kCyan{0, 255, 255, 255},
    kClear{0, 0, 0, 0};

// A 2 × 2 texture, top row first: white, yellow; cyan, and a texel that
// lets the content colour through. Clamped at the edges, so the outer
// quarter of each quadrant shows its texel unblended.
std::shared_ptr<texture::Texture2D> quadrants() {
  auto rgba = std::make_shared<image::RGBA>(2, 2);
  rgba->Set(0, 0, kWhite);
  rgba->Set(1, 0, kYellow);
  rgba->Set(0, 1, kCyan);
  rgba->Set(1, 1, kClear);
  auto tex = texture::NewTexture2DFromRGBA(std::move(rgba));
  tex->SetWrapS(GL_CLAMP_TO_EDGE);
  tex->SetWrapT(GL_CLAMP_TO_EDGE);
  return tex;
}

// The pixel at (x, y) of the target, which stands for the framebuffer, Y
// downwards: the target's rows run upwards.
image::Pixel at(int x, int y) { return renderer::ReadPixel(x, kSize - 1 - y); }

TEST(PanelDrawTest, ShowsItsAreasAndItsTextureInTheContentArea) {
  gls::GLS& gs = WindowGls();
  const ScaleRestored restored;
  struct Case {
    const char* what;
    std::pair<double, double> scale;  // the window's
    bool textured;
    float textureValid;
    image::Pixel topLeft, topRight, bottomLeft, bottomRight;  // corners of the content area
  };
  const Case cases[] = {
      {"content colour alone", {1, 1}, false, 0, kContent, kContent, kContent, kContent},
      {"texture over the content colour", {1, 1}, true, 1, kWhite, kYellow, kCyan, kContent},
      {"content colour alone, window scale 2", {2, 2}, false, 0, kContent, kContent, kContent, kContent},
      {"texture over the content colour, window scale 2 by 1", {2, 1}, true, 1, kWhite, kYellow, kCyan, kContent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetWindowScale(c.scale);
    auto r = renderer::NewRenderer(gs);
    ASSERT_TRUE(r->AddDefaultShaders().ok());
    auto scene = core::NewNode();
    auto cam = camera::NewPerspective(1, 0.1f, 100, 60, camera::Vertical);
    scene->Add(cam);
    // In framebuffer pixels 48 × 48 at (8, 8): margin 2, border 4, padding
    // 2, so the content area covers pixels 16 to 47 both ways. In window
    // pixels all that divided by the scale.
    const auto sx = static_cast<float>(c.scale.first), sy = static_cast<float>(c.scale.second);
    const auto sides = [&](float n) { return RectBounds{n / sy, n / sx, n / sy, n / sx}; };
    auto panel = NewPanel(48 / sx, 48 / sy);
    panel->SetPosition(8 / sx, 8 / sy);
    panel->SetMargins(sides(2));
    panel->SetBorders(sides(4));
    panel->SetPaddings(sides(2));
    panel->SetBordersColor4({0, 0, 1, 1});
    panel->SetPaddingsColor4({0, 1, 0, 1});
    panel->SetColor4({1, 0, 0, 1});
    if (c.textured) panel->GetMaterial().AddTexture(quadrants());
    scene->Add(panel);

    testsupport::OffscreenTarget target(gs, kSize, kSize);
    target.Clear();
    const auto drawn = r->Render(*scene, *cam);
    ASSERT_TRUE(drawn.ok()) << drawn.error().message;
    EXPECT_EQ(r->Stats().Panels, 1);
    EXPECT_EQ(panel->Block().textureValid, c.textureValid);

    struct Probe {
      int x, y;
      image::Pixel want;
    };
    // The first and last pixels of each band, so that a shift by one pixel shows.
    const Probe probes[] = {
        {7, 32, kCleared},   {10, 32, kBorder},   {13, 32, kBorder},       {14, 32, kPadding},
        {15, 32, kPadding},  {16, 16, c.topLeft}, {47, 16, c.topRight},    {16, 47, c.bottomLeft},
        {47, 47, c.bottomRight}, {48, 47, kPadding}, {47, 49, kPadding},  {32, 50, kBorder},
        {32, 53, kBorder},   {32, 56, kCleared},  {56, 32, kCleared},
    };
    for (const Probe& p : probes) {
      SCOPED_TRACE(util::Sprintf("pixel (%d, %d)", p.x, p.y));
      renderer::ExpectRgb(at(p.x, p.y), p.want);
    }
  }
}

}  // namespace
}  // namespace gui
