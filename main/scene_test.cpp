// The scene as built from the built-in files and as the first scenes change
// it, driven by a fake clock on a real window.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/app.h"
#include "demo.h"
#include "demo_data.h"
#include "demo_testing.h"
#include "gls/test_helpers.h"
#include "util/logger/logger.h"

namespace demo {
namespace {

struct Expected {
  const char* what;
  bool visible;
  float x, y, z;
  float scale;
};

// In the order the objects join the scene node.
const Expected kStartup[] = {
    {"skybox", false, 0, 0, 0, 1},
    {"triangle", false, 0, 0, 0, 0.01f},
    {"edge 1", true, -0.0064951903f, 0.00375f, 0.1f, 0.01f},
    {"edge 2", true, 0.0064951903f, 0.00375f, 0.1f, 0.01f},
    {"edge 3", true, 0, -0.0075f, 0.1f, 0.01f},
    {"planet", true, 0, -20, -1.5f, 1},
    {"rocks", true, 0, -50, 0.75f, 1},
    {"bar 1", false, -0.6278684f, 0.3625f, 0.1f, 1},
    {"bar 2", false, 0.6278684f, 0.3625f, 0.1f, 1},
    {"bar 3", false, 0, -0.725f, 0.1f, 1},
    {"scroller", false, -0.35f, 0.1f, -0.1f, 1},
    {"intro", true, 0, 0, 0, 1},
    {"credits", false, 0, 0, 0, 1},
    {"warp", false, 0, 0, -1.5f, 1},
    {"ambient", true, 0, 0, 0, 1},
    {"point", true, 2, 2, 10, 1},
    {"camera", true, 0, 0, 3, 1},
};

// The triangle at size x has a circumradius of 1.5x; its edges' midpoints lie
// half that from its centre, at 150, 30 and 270 degrees (apex up), and the
// third edge's sprite stands 0.05x above its midpoint.
struct XY {
  double x, y;
};
XY EdgeSprite(int edge, double x) {
  constexpr double kPi = 3.14159265358979323846;
  const double degrees[3] = {150, 30, 270};
  const double r = 1.5 * x / 2, a = degrees[edge] * kPi / 180;
  return {r * std::cos(a), r * std::sin(a) + (edge == 2 ? 0.05 * x : 0)};
}

void ExpectNode(const core::INode& n, const Expected& e) {
  EXPECT_EQ(n.Visible(), e.visible) << e.what;
  EXPECT_NEAR(n.Position().X, e.x, 1e-6f) << e.what;
  EXPECT_NEAR(n.Position().Y, e.y, 1e-6f) << e.what;
  EXPECT_NEAR(n.Position().Z, e.z, 1e-6f) << e.what;
  EXPECT_NEAR(n.Scale().X, e.scale, 1e-6f) << e.what;
}

// A demo on the test window whose clock reads `now`.
std::unique_ptr<Demo> DemoOnClock(const Clock::time_point& now) {
  Options options;
  options.now = [&now] { return now; };
  options.targetWidth = 64;
  options.targetHeight = 36;
  auto d = Demo::New(TestApp(), data::Store(), options);
  if (!d.ok()) {
    ADD_FAILURE() << d.error().message;
    return nullptr;
  }
  return std::move(d.value());
}

TEST(DemoScene, StartsAsBuiltAndFollowsTheFirstScenes) {
  app::Application& a = TestApp();
  Clock::time_point now = Clock::now();
  const std::unique_ptr<Demo> d = DemoOnClock(now);
  ASSERT_NE(d, nullptr);
  const auto& children = d->SceneNode().Children();
  ASSERT_EQ(children.size(), std::size(kStartup));
  for (size_t i = 0; i < children.size(); ++i) ExpectNode(*children[i], kStartup[i]);
  const DemoPeer p{*d};
  EXPECT_EQ(p.background().use_count(), 3) << "one owner per text plane";
  EXPECT_EQ(p.ambient().Intensity(), 1);
  EXPECT_EQ(p.point().Intensity(), 0);
  EXPECT_EQ(p.timeline().First(), 0);
  EXPECT_EQ(p.timeline().Last(), 19);
  EXPECT_EQ(p.timeline().CurrentIndex(), 0);
  EXPECT_EQ(p.timeline().SceneStart(), 0);
  EXPECT_FALSE(p.musicStarted());
  EXPECT_EQ(p.renderSize(), a.GetSize());
  const struct {
    const TextPlane& plane;
    int width, height;
  } canvases[] = {{p.scroller(), 256, 64}, {p.intro(), 256, 128}, {p.credits(), 256, 64}};
  for (const auto& c : canvases) {
    EXPECT_EQ(c.plane.canvas->RGBA.Width(), c.width);
    EXPECT_EQ(c.plane.canvas->RGBA.Height(), c.height);
    EXPECT_EQ(c.plane.canvas->RGBA.At(0, 0), (image::Pixel{0, 0, 0, 255}));
  }

  // Half-second frames: scene 0 ends at 8.5 s, scene 1 at 9 s, scene 2 at
  // 14.5 s; the frame at 25.5 s is 11 s into scene 3.
  const auto step = std::chrono::milliseconds(500);
  for (int frame = 1; frame <= 51; ++frame) {
    now += step;
    d->Frame(now);
  }
  const float x = 11.0f / 22.4f;
  const XY e1 = EdgeSprite(0, x), e2 = EdgeSprite(1, x), e3 = EdgeSprite(2, x);
  const Expected after[] = {
      {"skybox", true, 0, 0, 0, 1},
      {"triangle", true, 0, 0, 0, x},
      {"edge 1", true, static_cast<float>(e1.x), static_cast<float>(e1.y), 0.1f, x},
      {"edge 2", true, static_cast<float>(e2.x), static_cast<float>(e2.y), 0.1f, x},
      {"edge 3", true, static_cast<float>(e3.x), static_cast<float>(e3.y), 0.1f, x},
  };
  for (size_t i = 0; i < std::size(after); ++i) ExpectNode(*children[i], after[i]);
  EXPECT_FALSE(children[11]->Visible()) << "intro";
}

// The electric sprites show the next of their 15 × 25 tiles each frame that
// comes at least 1/30 s after the last step, on the demo's clock: a clock
// far behind the machine's steps them as any other.
TEST(DemoScene, SpriteTilesStepOnTheDemosClock) {
  Clock::time_point now = Clock::now() - std::chrono::hours(1);
  const std::unique_ptr<Demo> d = DemoOnClock(now);
  ASSERT_NE(d, nullptr);
  const texture::Texture2D& sheet = DemoPeer{*d}.sprites().TextureAt(0);
  constexpr int kFrames = 5;
  for (int frame = 1; frame <= kFrames; ++frame) {
    now += std::chrono::milliseconds(40);
    d->Frame(now);
  }
  // The first step shows tile 0; each later one the next along the row.
  EXPECT_FLOAT_EQ(sheet.Info().offsetX, (kFrames - 1) / 15.0f);
  EXPECT_FLOAT_EQ(sheet.Info().offsetY, 0);
}

}  // namespace
}  // namespace demo

namespace demo {
namespace {

// The durations of the twenty scenes, in order.
constexpr float kD[20] = {8.0f, 0.1f, 5.0f, 22.4f, 1.0f, 2.0f, 4.0f, 10.0f, 1.0f, 2.0f,
                          40.0f, 2.0f, 15.0f, 2.0f, 10.0f, 1.0f, 5.0f, 10.0f, 7.0f, 0.1f};

const char* const kNames[] = {"skybox", "triangle", "edge1", "edge2", "edge3", "planet",   "rocks",
                              "bar1",   "bar2",     "bar3",  "scroller", "intro", "credits", "warp",
                              "ambient", "point",   "camera"};

// Everything the timeline may change, by name. A canvas is seen by its address.
using Values = std::map<std::string, double>;

// What a frame must leave: every value, exactly unless a tolerance is named.
struct Want {
  Values values;
  Values tolerance;
  double& operator[](const std::string& name) { return values[name]; }
  void Near(const std::string& name, double value, double within) {
    values[name] = value;
    tolerance[name] = within;
  }
};

Values Snapshot(DrivenDemo& run) {
  const DemoPeer p = run.peer();
  Values v;
  const auto& children = run.demo().SceneNode().Children();
  for (size_t i = 0; i < std::size(kNames); ++i) {
    core::INode& n = *children[i];
    const std::string name = kNames[i];
    v[name + ".visible"] = n.Visible();
    v[name + ".x"] = n.Position().X;
    v[name + ".y"] = n.Position().Y;
    v[name + ".z"] = n.Position().Z;
    v[name + ".scale"] = n.Scale().X;
    v[name + ".scaleY"] = n.Scale().Y;
    v[name + ".scaleZ"] = n.Scale().Z;
    v[name + ".rotZ"] = n.Rotation().Z;
  }
  v["ambient"] = p.ambient().Intensity();
  v["point"] = p.point().Intensity();
  v["sprites.opacity"] = p.sprites().Opacity();
  v["bloom.opacity"] = p.bloom().Opacity();
  v["nimbra.time"] = p.nimbra().fTime;
  v["nimbra.scene"] = p.nimbra().fScene;
  v["nimbra.sceneTime"] = p.nimbra().fSceneTime;
  v["bloom.time"] = p.bloom().fTime;
  v["warp.time"] = p.warp().fTime;
  v["warp.fade"] = p.warp().fFade;
  v["rocks.time"] = p.rocks().fTime;
  v["font.size"] = p.font().Attributes().PointSize;
  const image::Pixel fg = p.font().FgColor();
  v["font.fg"] = fg.R << 24 | fg.G << 16 | fg.B << 8 | fg.A;
  v["post.time"] = p.post().Time();
  v["post.yres"] = p.post().Yres();
  v["scroller.canvas"] = static_cast<double>(reinterpret_cast<uintptr_t>(p.scroller().canvas.get()));
  v["intro.canvas"] = static_cast<double>(reinterpret_cast<uintptr_t>(p.intro().canvas.get()));
  v["credits.canvas"] = static_cast<double>(reinterpret_cast<uintptr_t>(p.credits().canvas.get()));
  v["eggs"] = static_cast<double>(p.eggs().size());
  v["eggTimer"] = std::chrono::duration<double>(p.eggTimer() - run.t0).count();
  v["music.plays"] = run.music->plays;
  v["exit"] = ExitRequested();
  return v;
}

// Marks a value that must differ from the one before the frame.
constexpr double kNew = -12345.678;

double Grey(uint8_t g) { return g << 24 | g << 16 | g << 8 | 255; }

// The frame's V, W and X as the demo's own floats.
struct FrameVars {
  float v, w, x;
};

// The text a plane must show: `text` drawn at (x, y) in the grey `g` onto a
// new opaque black canvas, by a font of the given size and scale.
void ExpectCanvas(const TextPlane& plane, int width, int x, int y, std::string_view text, uint8_t g, double points,
                  double scaleY) {
  auto font = text::NewEmbedFont("data/font/font.ttf", data::Store());
  ASSERT_TRUE(font.ok());
  font->SetPointSize(points);
  font->SetScaleXY(1, scaleY);
  const float c = g / 255.0f;
  font->SetFgColor({c, c, c, 1});
  text::Canvas want = text::NewCanvas(width, 64, {0, 0, 0, 1});
  want.DrawText(x, y, text, *font);
  ASSERT_EQ(plane.canvas->RGBA.Width(), width);
  ASSERT_EQ(plane.canvas->RGBA.Height(), 64);
  EXPECT_TRUE(std::ranges::equal(plane.canvas->RGBA.Pix(), want.RGBA.Pix())) << "'" << text << "' at " << x << ", " << y;
  // The plane's texture holds this very canvas.
  EXPECT_EQ(plane.canvas.use_count(), 2);
}

struct Step {
  Scene scene;
  double w;  // seconds into the scene, on the driver's grid
  std::function<void(Want&, const FrameVars&, const DemoPeer&)> expect;
};

void Intro(Want& want, const FrameVars& f, const DemoPeer& p, size_t line, uint8_t g) {
  want["intro.x"] = 0;
  want["intro.y"] = -0.2f;
  want["intro.z"] = 0;
  want["intro.canvas"] = kNew;
  want["font.fg"] = Grey(g);
  ExpectCanvas(p.intro(), 512, 0, 0, kIntroLines[line].text, g, 50, 1);
  (void)f;
}

void Credits(Want& want, const FrameVars& f, const DemoPeer& p, size_t line, uint8_t g) {
  want["credits.visible"] = 1;
  want["warp.time"] = 5.0f + f.w;
  want["credits.x"] = kCreditLines[line].x;
  want["credits.y"] = kCreditLines[line].y;
  want["credits.z"] = 0;
  want["credits.canvas"] = kNew;
  want["font.fg"] = Grey(g);
  ExpectCanvas(p.credits(), 400, 0, 0, kCreditLines[line].text, g, 32, 1);
}

void Greetings(Want& want, const DemoPeer& p, size_t start, int offset) {
  want["scroller.visible"] = 1;
  want["scroller.canvas"] = kNew;
  want["font.fg"] = Grey(255);
  ExpectCanvas(p.scroller(), 256, offset, 20, std::string_view(GreetingsText()).substr(start, 16), 255, 32, 3);
}

void Grow(Want& want, const FrameVars& f) {
  for (const char* n : {"triangle", "edge1", "edge2", "edge3"})
    want[std::string(n) + ".scale"] = want[std::string(n) + ".scaleY"] = want[std::string(n) + ".scaleZ"] = f.x;
  for (int i = 0; i < 3; ++i) {
    const std::string n = "edge" + std::to_string(i + 1);
    const XY at = EdgeSprite(i, f.x);
    want.Near(n + ".x", at.x, 1e-6);
    want.Near(n + ".y", at.y, 1e-6);
    want[n + ".z"] = 0.1f;
  }
}

void Land(Want& want, float planetY) {
  want["planet.y"] = planetY;
  want["rocks.y"] = planetY - 5.8f;
}

void Show(Want& want, std::initializer_list<const char*> names, bool on) {
  for (const char* n : names) want[std::string(n) + ".visible"] = on;
}

// Frames at chosen times of every scene, in timeline order, with what each
// changes; every value not named must keep its value.
const Step kSteps[] = {
    // x = 1/16: line 1, a = 0.5 rising: grey trunc(127.5) = 127.
    {0, 0.5, [](Want& w, const FrameVars& f, const DemoPeer& p) { Intro(w, f, p, 0, 127); }},
    // x = 0.34375: line 2, a = 2.75, even: grey trunc(191.25).
    {0, 2.75, [](Want& w, const FrameVars& f, const DemoPeer& p) { Intro(w, f, p, 1, 191); }},
    // x = 0.9375: line 4, a = 7.5, odd: falling to 127.
    {0, 7.5, [](Want& w, const FrameVars& f, const DemoPeer& p) { Intro(w, f, p, 3, 127); }},
    {1, 1.0 / 16,
     [](Want& w, const FrameVars&, const DemoPeer&) {
       Show(w, {"intro"}, false);
       w["font.size"] = 32;
       w["ambient"] = 0;
       w["point"] = 0;
       Show(w, {"skybox", "triangle"}, true);
     }},
    {2, 0.25,
     [](Want& w, const FrameVars& f, const DemoPeer&) {
       w["music.plays"] = 1;
       w["ambient"] = f.x;
       w["point"] = 5 * f.x;
     }},
    {2, 2.5,  // started once only
     [](Want& w, const FrameVars& f, const DemoPeer&) {
       w["ambient"] = f.x;
       w["point"] = 5 * f.x;
     }},
    {3, 0.5, [](Want& w, const FrameVars& f, const DemoPeer&) { Grow(w, f); }},
    {3, 11.25, [](Want& w, const FrameVars& f, const DemoPeer&) { Grow(w, f); }},
    {4, 0.25,
     [](Want& w, const FrameVars& f, const DemoPeer&) {
       w["sprites.opacity"] = 1 - f.x;
       w["bloom.opacity"] = f.x;
       Show(w, {"bar1", "bar2", "bar3"}, true);
     }},
    {5, 1, [](Want& w, const FrameVars&, const DemoPeer&) { Show(w, {"edge1", "edge2", "edge3"}, false); }},
    {6, 2, [](Want&, const FrameVars&, const DemoPeer&) {}},
    {7, 2.5, [](Want& w, const FrameVars& f, const DemoPeer&) { Land(w, 20 * f.x - 15); }},
    {7, 5, [](Want& w, const FrameVars&, const DemoPeer&) { Land(w, -5); }},
    {8, 0.5, [](Want&, const FrameVars&, const DemoPeer&) {}},
    {9, 1, [](Want&, const FrameVars&, const DemoPeer&) {}},
    // x = 70/1024: p = 22.421875, drawn at trunc(18.5) px.
    {10, 2.734375, [](Want& w, const FrameVars&, const DemoPeer& p) { Greetings(w, p, 22, 18); }},
    // x = 0.5: p = 164, drawn at 32 px.
    {10, 20, [](Want& w, const FrameVars&, const DemoPeer& p) { Greetings(w, p, 164, 32); }},
    // x = 700/1024: p = 224.21875, drawn at trunc(25.0) px.
    {10, 27.34375, [](Want& w, const FrameVars&, const DemoPeer& p) { Greetings(w, p, 224, 25); }},
    {11, 1,
     [](Want& w, const FrameVars& f, const DemoPeer&) {
       Show(w, {"scroller"}, false);
       w["eggTimer"] = f.v;
     }},
    // Over 50 + 49 ms since the egg timer: the first egg.
    {12, 0.25,
     [](Want& w, const FrameVars& f, const DemoPeer&) {
       w["eggs"] = 1;
       w["eggTimer"] = f.v;
     }},
    {13, 1, [](Want& w, const FrameVars& f, const DemoPeer&) { w["rocks.time"] = 15.0f + f.w; }},
    {14, 2.5,
     [](Want& w, const FrameVars& f, const DemoPeer&) {
       w["rocks.time"] = (2.0f + 15.0f) + f.w;
       Land(w, 5 - 20 * f.x);
     }},
    {15, 0.5, [](Want& w, const FrameVars&, const DemoPeer&) { Show(w, {"warp"}, true); }},
    {16, 2, [](Want& w, const FrameVars& f, const DemoPeer&) { w["warp.time"] = f.w; }},
    // x = 1/16: line 1 at grey 127.
    {17, 0.625, [](Want& w, const FrameVars& f, const DemoPeer& p) { Credits(w, f, p, 0, 127); }},
    // x = 0.59375: line 3, a = 4.75, even: grey trunc(191.25).
    {17, 5.9375, [](Want& w, const FrameVars& f, const DemoPeer& p) { Credits(w, f, p, 2, 191); }},
    {18, 3.5,
     [](Want& w, const FrameVars& f, const DemoPeer&) {
       Show(w, {"credits"}, false);
       w["ambient"] = 1 - f.x;
       w["point"] = 5 - 5 * f.x;
       w["warp.time"] = (5.0f + 10.0f) + f.w;
       w["warp.fade"] = 1 - f.x;
     }},
    {19, 1.0 / 64, [](Want& w, const FrameVars&, const DemoPeer&) { w["exit"] = 1; }},
};

TEST(DemoScene, EveryScenesActionsAndNothingElse) {
  const gls::LogCapture logged(logger::Root());
  DrivenDemo run({}, util::Errorf("no device here"));
  ASSERT_TRUE(run.ok());
  std::string printed;
  for (const Step& step : kSteps) {
    run.GoTo(step.scene);
    const double start = run.SceneStart();
    const Values before = Snapshot(run);
    testing::internal::CaptureStdout();
    run.FrameIn(step.w);
    std::fflush(stdout);
    printed += testing::internal::GetCapturedStdout();
    const Values after = Snapshot(run);
    FrameVars f;
    f.v = static_cast<float>(start + step.w);
    f.w = f.v - static_cast<float>(start);
    f.x = f.w / kD[step.scene];
    Want want{before, {}};
    want["nimbra.time"] = want["bloom.time"] = want["post.time"] = f.v;
    want["nimbra.scene"] = static_cast<float>(step.scene);
    want["nimbra.sceneTime"] = f.w;
    want["post.yres"] = TestApp().GetSize().second;
    step.expect(want, f, run.peer());
    for (const auto& [name, value] : want.values) {
      const auto within = want.tolerance.find(name);
      if (value == kNew) {
        EXPECT_NE(after.at(name), before.at(name)) << "scene " << step.scene << " at " << step.w << ": " << name;
      } else if (within != want.tolerance.end()) {
        EXPECT_NEAR(after.at(name), value, within->second)
            << "scene " << step.scene << " at " << step.w << ": " << name;
      } else {
        EXPECT_EQ(after.at(name), value) << "scene " << step.scene << " at " << step.w << ": " << name;
      }
    }
    EXPECT_EQ(run.peer().timeline().Current().scene, step.scene) << "a frame inside a scene keeps it";
  }
  EXPECT_NE(printed.find("Only Nimbra Remains\n"), std::string::npos) << printed;
  EXPECT_EQ(run.music->plays, 1);
  size_t errors = 0;
  for (const auto& e : logged.Events()) {
    if (e.level == logger::ERROR && e.usermsg.find("no device here") != std::string::npos) ++errors;
  }
  EXPECT_EQ(errors, 1u) << "the failed start of the music, once";
}

}  // namespace
}  // namespace demo
