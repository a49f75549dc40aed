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

TEST(Timeline, EveryScenesDurationAndStart) {
  // Durations and the starts they add up to; played at 64 frames a second
  // each scene starts at the first frame after its predecessor's duration.
  const struct {
    float duration;
    double start;
  } scenes[] = {
      {8.0f, 0},     {0.1f, 8},     {5.0f, 8.1},   {22.4f, 13.1}, {1.0f, 35.5},  {2.0f, 36.5},  {4.0f, 38.5},
      {10.0f, 42.5}, {1.0f, 52.5},  {2.0f, 53.5},  {40.0f, 55.5}, {2.0f, 95.5},  {15.0f, 97.5}, {2.0f, 112.5},
      {10.0f, 114.5}, {1.0f, 124.5}, {5.0f, 125.5}, {10.0f, 130.5}, {7.0f, 140.5}, {0.1f, 147.5},
  };
  ASSERT_EQ(std::size(scenes), kTimeline.size());
  const double h = 1.0 / 64;
  Timeline tl(kTimeline, 0);
  std::vector<double> starts = {0};
  for (int frame = 1; starts.size() < kTimeline.size(); ++frame) {
    const int before = tl.CurrentIndex();
    tl.Advance(static_cast<float>(frame * h));
    if (tl.CurrentIndex() != before) starts.push_back(tl.SceneStart());
  }
  for (size_t k = 0; k < kTimeline.size(); ++k) {
    EXPECT_EQ(kTimeline[k].scene, static_cast<Scene>(k));
    EXPECT_EQ(kTimeline[k].duration, scenes[k].duration) << k;
    EXPECT_GE(starts[k], scenes[k].start - 1e-4) << k;
    EXPECT_LE(starts[k], scenes[k].start + k * h + 1e-4) << k;
    if (k == 0) continue;
    EXPECT_GT(starts[k] - starts[k - 1], scenes[k - 1].duration) << k;
    EXPECT_LE(starts[k] - starts[k - 1], scenes[k - 1].duration + h) << k;
  }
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

TEST(Timeline, ASceneLastsAsItsFirstEntryAndAMissingOneNotAtAll) {
  const std::array<TimelineEntry, 4> t = {{{0, 1, ""}, {12, 2, ""}, {12, 3, ""}, {19, 4, ""}}};
  const Timeline tl(t, 0);
  const struct {
    Scene scene;
    float want;
  } cases[] = {{0, 1}, {12, 2}, {19, 4}, {13, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(tl.DurationOf(c.scene), c.want) << c.scene;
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
  // line = trunc(4x) up to 3; a = 8x rises over even halves of a line's
  // quarter and falls over odd ones; grey = trunc(255 f), never rounded.
  const struct {
    float x;
    size_t line;
    int grey;
  } cases[] = {
      {0, 0, 0},
      {0.5f / 8, 0, 127},   // a = 0.5: 127.5
      {3.0f / 64, 0, 95},   // a = 0.375: 95.625
      {1.0f / 8, 0, 255},   // a = 1, odd: 1 - 0
      {1.5f / 8, 0, 127},   // a = 1.5, odd: 1 - 0.5
      {15.0f / 64, 0, 31},  // a = 1.875, odd: 31.875
      {2.0f / 8, 1, 0},
      {11.0f / 32, 1, 191},  // a = 2.75: 191.25
      {7.99f / 8, 3, 2},     // a = 7.99, odd: 255 × 0.0100002 = 2.55
      {1 + 1.0f / 64, 3, 31},  // past the end: the last line; a = 8.125
  };
  for (const auto& c : cases) {
    const LineFade f = FadeAt(c.x);
    EXPECT_EQ(f.line, c.line) << c.x;
    EXPECT_EQ(f.grey, c.grey) << c.x;
  }
}

TEST(Texts, ScrollerWindowMovesSmoothlyAndStaysInsideTheText) {
  // p = 328x; the window starts at trunc(p), drawn at trunc(32 (1 - fract(p))).
  const size_t len = GreetingsText().size();
  const struct {
    float x;
    size_t start;
    int offset;
  } cases[] = {
      {0, 0, 32},
      {0.5f, 164, 32},
      {0.25f / 328, 0, 24},
      {1.0f / 1024, 0, 21},     // p = 0.3203125: 21.75
      {3.0f / 1024, 0, 1},      // p = 0.9609375: 1.25
      {700.0f / 1024, 224, 25},  // p = 224.21875: 25.0
      {1, 328, 32},
      {1.05f, 328, 19},      // a long last frame: clamped to the last valid start; p = 344.4: 19.2
      {1.0625f, 328, 16},    // p = 348.5
  };
  for (const auto& c : cases) {
    const ScrollWindow w = ScrollAt(c.x, len);
    EXPECT_EQ(w.start, c.start) << c.x;
    EXPECT_EQ(w.offset, c.offset) << c.x;
    EXPECT_LE(w.start + kScrollWindow, len) << c.x;
  }
}

}  // namespace
}  // namespace demo
