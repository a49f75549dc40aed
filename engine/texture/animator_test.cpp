/*
 * Tests Animator on a 15 × 25 sheet over a 1×1 texture with a fixed start time, reading the
 * texture's offset after each Update through Sheet::At. The tests cover the repeat set at
 * construction, tile order and wrap, step timing, the freeze after a cycle limit, and the abort on
 * an empty grid.
 */
#include "texture/animator.h"

#include <gtest/gtest.h>

#include <chrono>

namespace texture {
namespace {

using std::chrono::nanoseconds;

constexpr int kColumns = 15;
constexpr int kRows = 25;
constexpr nanoseconds kTile{33'333'000};

struct Offset {
  float x;
  float y;
  friend bool operator==(const Offset&, const Offset&) = default;
};

std::ostream& operator<<(std::ostream& os, const Offset& o) { return os << "(" << o.x << ", " << o.y << ")"; }

// The demo's sprite sheet, its clock started at a fixed point.
struct Sheet {
  std::shared_ptr<Texture2D> tex = NewTexture2DFromRGBA(std::make_shared<image::RGBA>(1, 1));
  std::unique_ptr<Animator> anim = NewAnimator(tex, kColumns, kRows);
  // A default time_point, so each call's time is start plus a known duration and no real clock is
  // read.
  Animator::Clock::time_point start{};

  Sheet() {
    anim->SetDispTime(kTile);
    anim->Restart(start);
  }
  Offset At(nanoseconds t) {
    anim->Update(start + t);
    return {tex->Info().offsetX, tex->Info().offsetY};
  }
};

// Computed with the same float division Update uses, so offsets compare exactly: Tile(3, 2) is
// (0.2, 0.08).
Offset Tile(int col, int row) { return {float(col) / float(kColumns), float(row) / float(kRows)}; }

TEST(Animator, ShowsOneTileOfTheSheet) {
  Sheet s;
  EXPECT_FLOAT_EQ(s.tex->Info().repeatX, 1.0f / 15);
  EXPECT_FLOAT_EQ(s.tex->Info().repeatY, 1.0f / 25);
  // At time zero less than a tile time has passed, so Update returns early and this is the
  // offset's default (0, 0).
  EXPECT_EQ(s.At(nanoseconds(0)), Tile(0, 0));
}

TEST(Animator, WalksTheRowsTileByTileAndWrapsAfterTheLast) {
  Sheet s;
  for (int n = 1; n <= kColumns * kRows; ++n) {
    const int shown = n - 1;  // the first step shows tile (0, 0) again
    ASSERT_EQ(s.At(n * kTile), Tile(shown % kColumns, shown / kColumns)) << "step " << n;
    // The count turns 1 only at step 375 (15 × 25): that step shows tile (14, 24), then wraps the
    // row and the column.
    ASSERT_EQ(s.anim->Cycles(), n == kColumns * kRows ? 1 : 0) << "step " << n;
  }
  EXPECT_EQ(s.At((kColumns * kRows + 1) * kTile), Tile(0, 0));
  EXPECT_EQ(s.At((kColumns * kRows + 2) * kTile), Tile(1, 0));
}

TEST(Animator, StepsOnlyOnceATileTimeHasPassed) {
  Sheet s;
  const struct {
    nanoseconds t;
    Offset want;
  } steps[] = {
      {kTile - nanoseconds(1), Tile(0, 0)},  // too early: nothing
      {kTile, Tile(0, 0)},                   // exactly one tile time: shows the first tile
      {kTile + kTile / 2, Tile(0, 0)},
      {2 * kTile, Tile(1, 0)},
      {2 * kTile, Tile(1, 0)},               // a second call within the tile changes nothing
      {10 * kTile, Tile(2, 0)},              // late: one tile only, no catching up
      {11 * kTile - nanoseconds(1), Tile(2, 0)},
      {11 * kTile, Tile(3, 0)},
  };
  for (const auto& step : steps) EXPECT_EQ(s.At(step.t), step.want) << step.t.count() << " ns";
}

TEST(Animator, FreezesOnTheLastTileAfterItsCycles) {
  Sheet s;
  s.anim->SetMaxCycles(1);
  for (int n = 1; n <= kColumns * kRows; ++n) s.At(n * kTile);
  EXPECT_EQ(s.anim->Cycles(), 1);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(s.At((kColumns * kRows + n) * kTile), Tile(kColumns - 1, kRows - 1));
}

TEST(AnimatorDeathTest, RefusesASheetWithoutTiles) {
  // The threadsafe style runs each dying statement in a freshly started process instead of a plain
  // fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto tex = NewTexture2DFromRGBA(std::make_shared<image::RGBA>(1, 1));
  EXPECT_DEATH(NewAnimator(tex, 0, 25), "Invalid sprite sheet grid 0 x 25");
  EXPECT_DEATH(NewAnimator(tex, 15, -1), "Invalid sprite sheet grid 15 x -1");
}

}  // namespace
}  // namespace texture
