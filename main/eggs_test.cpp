// The falling eggs of scene 12, frame by frame on a fake clock: when they are
// laid, how they fall and turn, when they hide, and the rocks' heartbeat
// that the first one starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <vector>

#include "demo_testing.h"

namespace demo {
namespace {

struct EggState {
  float y, rotZ, time;
  bool visible;
};

std::vector<EggState> States(const DemoPeer& p) {
  std::vector<EggState> s;
  for (const Egg& e : p.eggs()) s.push_back({e.mesh->Position().Y, e.mesh->Rotation().Z, e.material->fTime, e.mesh->Visible()});
  return s;
}

// Every frame of scene 12 an egg falls by 0.01 plus a tenth of its spin's
// size and turns by 0.05 plus its spin; it is laid at -0.05 and falls and
// turns in that frame too. So k frames after it was laid, counting that one:
float FallPerFrame(float spin) { return 0.01f + std::fabs(spin) / 10; }
float TurnPerFrame(float spin) { return 0.05f + spin; }
float HeightAfter(int k, float spin) { return -0.05f - static_cast<float>(k) * FallPerFrame(spin); }

// What k frames of float steps may have rounded away from the closed form:
// two additions a frame, each within half an ulp of the value.
float Drift(int k, float value) {
  return 2 * static_cast<float>(k + 1) * FLT_EPSILON * std::max(1.0f, std::fabs(value));
}

// An egg as first seen, in the frame that laid it.
struct Laid {
  int frame;
  float rotZ;
};

void ExpectLaid(const Egg& egg, float w) {
  const float x = egg.mesh->Position().X;  // 2rb - 1
  EXPECT_GE(x, -1);
  EXPECT_LT(x, 1);
  EXPECT_EQ(egg.mesh->Position().Z, -0.5f);
  EXPECT_NEAR(egg.mesh->Position().Y, HeightAfter(1, egg.spin), Drift(1, 0.05f)) << "laid at -0.05, fallen once";
  EXPECT_GE(egg.spin, -0.05f);
  EXPECT_LT(egg.spin, 0.05f);
  EXPECT_LE(std::fabs(egg.mesh->Rotation().Z - 0.05f - egg.spin), 3.1415927f);
  EXPECT_TRUE(egg.mesh->Visible());
  const HeartBeatMaterial& m = *egg.material;
  EXPECT_EQ(m.fSpeed, 64 + x);
  EXPECT_EQ(m.fHue, 1.0f);
  EXPECT_EQ(m.fSize, 0.05f);
  EXPECT_EQ(m.fCenter.X, 0);
  EXPECT_EQ(m.fCenter.Y, 0);
  EXPECT_EQ(m.fTime, w);
  EXPECT_EQ(m.Opacity(), 1);
  EXPECT_FALSE(m.Transparent());
  EXPECT_EQ(m.TextureCount(), 1);
}

TEST(DemoEggs, LaidFallenHiddenAndTheHeartbeatTheFirstOneStarts) {
  DrivenDemo run;
  ASSERT_TRUE(run.ok());
  const DemoPeer p = run.peer();
  run.GoTo(12);  // the frame that ended scene 11 set the egg timer
  double lastLaid = run.SceneStart();
  EXPECT_EQ(std::chrono::duration<double>(p.eggTimer() - run.t0).count(), lastLaid);

  // 39.0625 ms frames: an egg comes 78.125 ms after the last when the draw
  // n is at most 28, always after 117.1875 ms, never after one frame.
  const double step = 20 * DrivenDemo::kGrid;
  std::set<double> gaps;
  std::vector<Laid> laid;
  bool heartbeat = false;
  for (int frame = 1; frame * step < 15; ++frame) {
    const std::vector<EggState> before = States(p);
    const double v = run.SceneStart() + frame * step;
    run.FrameAt(v);
    const float w = static_cast<float>(v) - static_cast<float>(run.SceneStart());
    const auto& eggs = p.eggs();
    ASSERT_GE(eggs.size(), before.size());
    ASSERT_LE(eggs.size(), before.size() + 1) << "at most one egg a frame";
    if (eggs.size() > before.size()) {
      gaps.insert(std::round((v - lastLaid) / DrivenDemo::kGrid));
      lastLaid = v;
      ExpectLaid(eggs.back(), w);
      EXPECT_EQ(std::chrono::duration<double>(p.eggTimer() - run.t0).count(), v);
      laid.push_back({frame, eggs.back().mesh->Rotation().Z});
    }
    for (size_t i = 0; i < eggs.size(); ++i) {
      const float spin = eggs[i].spin;
      const int k = frame - laid[i].frame + 1;
      const float y = eggs[i].mesh->Position().Y;
      const float rotZ = laid[i].rotZ + static_cast<float>(k - 1) * TurnPerFrame(spin);
      EXPECT_NEAR(y, HeightAfter(k, spin), Drift(k, y)) << "egg " << i << " frame " << frame;
      EXPECT_NEAR(eggs[i].mesh->Rotation().Z, rotZ, Drift(k, rotZ)) << "egg " << i << " frame " << frame;
      EXPECT_EQ(eggs[i].material->fTime, w) << "egg " << i;
      EXPECT_EQ(eggs[i].mesh->Visible(), y > -3.5f) << "egg " << i << " at " << y;
    }
    const bool firstDown = !eggs.empty() && eggs[0].mesh->Position().Y <= -3.5f;
    heartbeat = heartbeat || firstDown;
    EXPECT_EQ(p.rocks().fTime, firstDown ? w : 0) << "frame " << frame;
  }
  EXPECT_TRUE(heartbeat) << "the first egg fell behind the rocks within the scene";
  EXPECT_EQ(p.eggs().size(), 100u);
  EXPECT_EQ(gaps, (std::set<double>{40, 60})) << "78.125 or 117.1875 ms between eggs";
  std::set<float> xs;
  for (const Egg& e : p.eggs()) xs.insert(e.mesh->Position().X);
  EXPECT_GT(xs.size(), 90u) << "the eggs are laid at random places";
  const auto& children = run.demo().SceneNode().Children();
  ASSERT_EQ(children.size(), 17u + 100u);
  EXPECT_EQ(children.back(), p.eggs().back().mesh);

  // Outside scene 12 the eggs stand still.
  run.GoTo(13);
  const std::vector<EggState> frozen = States(p);
  run.FrameIn(0.5);
  run.FrameIn(1);
  const std::vector<EggState> after = States(p);
  ASSERT_EQ(after.size(), frozen.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].y, frozen[i].y) << i;
    EXPECT_EQ(after[i].rotZ, frozen[i].rotZ) << i;
    EXPECT_EQ(after[i].time, frozen[i].time) << i;
  }
}

}  // namespace
}  // namespace demo
