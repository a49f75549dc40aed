// The scene as built from the built-in files and as the first scenes change
// it, driven by a fake clock on a real window.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "app/app.h"
#include "demo.h"
#include "demo_data.h"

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

void ExpectNode(const core::INode& n, const Expected& e) {
  EXPECT_EQ(n.Visible(), e.visible) << e.what;
  EXPECT_NEAR(n.Position().X, e.x, 1e-6f) << e.what;
  EXPECT_NEAR(n.Position().Y, e.y, 1e-6f) << e.what;
  EXPECT_NEAR(n.Position().Z, e.z, 1e-6f) << e.what;
  EXPECT_NEAR(n.Scale().X, e.scale, 1e-6f) << e.what;
}

TEST(DemoScene, StartsAsBuiltAndFollowsTheFirstScenes) {
  app::Application& a = app::App(1920, 1080, "Orvalis");
  Clock::time_point now = Clock::now();
  Options options;
  options.now = [&now] { return now; };
  options.targetWidth = 64;
  options.targetHeight = 36;
  auto d = Demo::New(a, data::Store(), options);
  ASSERT_TRUE(d.ok()) << d.error().message;
  const auto& children = d.value()->SceneNode().Children();
  ASSERT_EQ(children.size(), std::size(kStartup));
  for (size_t i = 0; i < children.size(); ++i) ExpectNode(*children[i], kStartup[i]);

  // Half-second frames: scene 0 ends at 8.5 s, scene 1 at 9 s, scene 2 at
  // 14.5 s; the frame at 25.5 s is 11 s into scene 3.
  const auto step = std::chrono::milliseconds(500);
  for (int frame = 1; frame <= 51; ++frame) {
    now += step;
    d.value()->Frame(now);
  }
  const float x = 11.0f / 22.4f;
  const float v = 1.5f * x * 0.5f;
  const Expected after[] = {
      {"skybox", true, 0, 0, 0, 1},
      {"triangle", true, 0, 0, 0, x},
      {"edge 1", true, -0.8660254f * v, 0.5f * v, 0.1f, x},
      {"edge 2", true, 0.8660254f * v, 0.5f * v, 0.1f, x},
      {"edge 3", true, 0, -v + 0.05f * x, 0.1f, x},
  };
  for (size_t i = 0; i < std::size(after); ++i) ExpectNode(*children[i], after[i]);
  EXPECT_FALSE(children[11]->Visible()) << "intro";
}

}  // namespace
}  // namespace demo
