// The timeline's table and switch rule, and the text arithmetic, without a window.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "texts.h"
#include "timeline.h"

namespace demo {
namespace {

TEST(Timeline, TableHoldsTwentyScenesInOrderAddingTo147_6Seconds) {
  float total = 0;
  for (size_t i = 0; i < kTimeline.size(); ++i) {
    EXPECT_EQ(kTimeline[i].scene, static_cast<Scene>(i));
    EXPECT_GT(kTimeline[i].duration, 0);
    total += kTimeline[i].duration;
  }
  EXPECT_NEAR(total, 147.6f, 1e-4f);
  EXPECT_NEAR(total - kTimeline[19].duration, 147.5f, 1e-4f);
}

TEST(Timeline, FindSceneIdxGivesTheFirstMatchOrMinusOne) {
  const std::array<TimelineEntry, 4> t = {{{3, 1, ""}, {0, 1, ""}, {3, 1, ""}, {19, 1, ""}}};
  const struct {
    Scene scene;
    int want;
  } cases[] = {{3, 0}, {0, 1}, {19, 3}, {7, -1}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(FindSceneIdx(t, c.scene), c.want) << c.scene;
  EXPECT_EQ(FindSceneIdx(kTimeline, 0), 0);
  EXPECT_EQ(FindSceneIdx(kTimeline, 19), 19);
}

TEST(Timeline, ATableWithoutItsEndsIsMarked) {
  const std::array<TimelineEntry, 2> t = {{{0, 1, ""}, {5, 1, ""}}};
  const Timeline tl(t, 0);
  EXPECT_EQ(tl.First(), 0);
  EXPECT_EQ(tl.Last(), -1);
}

TEST(Timeline, SwitchesOnlyOnceTheSceneHasRunStrictlyLongerThanItsDuration) {
  // Binary-exact times: 0.25 s scenes and 0.125 s frames land exactly on W = D.
  const std::array<TimelineEntry, 3> t = {{{0, 0.25f, ""}, {1, 0.25f, ""}, {19, 0.25f, ""}}};
  Timeline tl(t, 0);
  const struct {
    float v;
    int indexAfter;
    float startAfter;
  } frames[] = {
      {0.125f, 0, 0}, {0.25f, 0, 0},       // W = D: no switch yet
      {0.375f, 1, 0.375f},                 // the next scene starts at this frame's V
      {0.625f, 1, 0.375f}, {0.75f, 2, 0.75f},
      {1.125f, 0, 1.125f},                 // after the last entry comes the first
  };
  for (const auto& f : frames) {
    tl.Advance(f.v);
    EXPECT_EQ(tl.CurrentIndex(), f.indexAfter) << f.v;
    EXPECT_EQ(tl.SceneStart(), f.startAfter) << f.v;
  }
}

// Plays the built-in timeline at a fixed frame step from a fake clock and
// records the scene of every frame, up to the first frame of scene 19.
std::vector<Scene> Walk(double step, double* endTime) {
  Timeline tl(kTimeline, 0);
  std::vector<Scene> seen;
  for (int frame = 1; frame < 1'000'000; ++frame) {
    const auto v = static_cast<float>(frame * step);
    seen.push_back(tl.Current().scene);
    if (seen.back() == 19) {
      *endTime = v;
      break;
    }
    tl.Advance(v);
  }
  return seen;
}

TEST(Timeline, EveryFrameRateVisitsEverySceneInOrderAndEndsInScene19) {
  for (double step : {1.0 / 60, 0.2, 0.5, 3.0}) {
    double end = 0;
    const std::vector<Scene> seen = Walk(step, &end);
    std::vector<Scene> order;
    for (Scene s : seen)
      if (order.empty() || order.back() != s) order.push_back(s);
    ASSERT_EQ(order.size(), 20u) << step;
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], static_cast<Scene>(i)) << step;
    EXPECT_GE(end, 147.5) << step;
    EXPECT_LE(end, 147.5 + 20 * step) << step;
  }
}

TEST(Timeline, SceneOfAGivenTimeAtSixtyFramesPerSecond) {
  double end = 0;
  const std::vector<Scene> seen = Walk(1.0 / 60, &end);
  const struct {
    double v;
    Scene scene;
  } cases[] = {{0.5, 0}, {8.05, 1}, {10, 2}, {20, 3}, {47.6, 7}, {60, 10}, {100, 12}, {142, 18}};
  for (const auto& c : cases) EXPECT_EQ(seen[static_cast<size_t>(c.v * 60) - 1], c.scene) << c.v;
}

TEST(Texts, LinesAreSixteenCharactersAndTheGreetingsAre344Bytes) {
  for (const auto& l : kIntroLines) EXPECT_EQ(std::string(l.text).size(), 16u) << l.text;
  const std::string& g = GreetingsText();
  EXPECT_EQ(g.size(), 344u);
  EXPECT_EQ(g.substr(0, 16), std::string(16, ' '));
  EXPECT_EQ(g.substr(g.size() - 18), std::string(18, ' '));
  for (char c : g) EXPECT_TRUE(c == ' ' || c == '*' || (c >= 'A' && c <= 'Z')) << c;
}

TEST(Texts, LineAndGreyFollowTheScenesProgress) {
  const struct {
    float x;  // progress through an 8 s scene
    size_t line;
    int grey;
  } cases[] = {
      {0, 0, 0}, {0.5f / 8, 0, 127}, {1.0f / 8, 0, 255}, {1.5f / 8, 0, 127},
      {2.0f / 8, 1, 0}, {7.99f / 8, 3, 2}, {1.2f, 3, 102},  // past the end: the last line
  };
  for (const auto& c : cases) {
    const LineFade f = FadeAt(c.x);
    EXPECT_EQ(f.line, c.line) << c.x;
    EXPECT_NEAR(f.grey, c.grey, 1) << c.x;
  }
}

TEST(Texts, ScrollerWindowMovesSmoothlyAndStaysInsideTheText) {
  const size_t len = GreetingsText().size();
  const struct {
    float x;
    size_t start;
    int offset;
  } cases[] = {
      {0, 0, 32}, {0.5f, 164, 32}, {0.25f / 328, 0, 24}, {1, 328, 32},
      {1.05f, 328, 19},  // a long last frame: clamped to the last valid start
  };
  for (const auto& c : cases) {
    const ScrollWindow w = ScrollAt(c.x, len);
    EXPECT_EQ(w.start, c.start) << c.x;
    EXPECT_NEAR(w.offset, c.offset, 1) << c.x;
    EXPECT_LE(w.start + kScrollWindow, len) << c.x;
  }
}

}  // namespace
}  // namespace demo
