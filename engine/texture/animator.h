// Steps a texture's offset across a sprite sheet of equally sized tiles,
// one tile per display time: column by column within a row, rows in
// increasing order, then from the first tile again.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "texture/texture2d.h"

namespace texture {

class Animator {
 public:
  using Clock = std::chrono::steady_clock;

  // Shows one tile of the sheet at a time (repeat 1/columns × 1/rows, both
  // wraps REPEAT) and restarts now. Aborts for fewer than one column or row.
  Animator(std::shared_ptr<Texture2D> tex, int64_t columns, int64_t rows);

  // How long one tile stays up; 16 ms unless set.
  void SetDispTime(std::chrono::nanoseconds d) { dispTime_ = d; }
  // Stepping stops after this many complete passes; below 1 it never stops.
  void SetMaxCycles(int64_t n) { maxCycles_ = n; }
  int64_t Cycles() const { return cycles_; }

  // Back to the first tile, whose time starts at `now`.
  void Restart(Clock::time_point now = Clock::now());
  // Shows the next tile once the current one has been up for the display
  // time. At most one tile a call: a late call does not catch up.
  void Update(Clock::time_point now);

 private:
  std::shared_ptr<Texture2D> tex_;
  std::chrono::nanoseconds dispTime_{16'000'000};
  int64_t maxCycles_ = 0;
  int64_t cycles_ = 0;
  int64_t columns_;
  int64_t rows_;
  int64_t row_ = 0;
  int64_t col_ = 0;
  Clock::time_point tileTime_;
};

std::unique_ptr<Animator> NewAnimator(std::shared_ptr<Texture2D> tex, int64_t columns, int64_t rows);

}  // namespace texture
