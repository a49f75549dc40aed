/*
 * Steps a texture's offset across a grid of tiles. The constructor scales the repeat to one tile.
 * Each Update whose display time has elapsed shows the current tile, then advances the column, the
 * row and the count of full passes. Restart rewinds the position, the count and the tile's start
 * time.
 */
#include "texture/animator.h"

#include <utility>

#include "util/panic.h"

namespace texture {

Animator::Animator(std::shared_ptr<Texture2D> tex, int64_t columns, int64_t rows)
    : tex_(std::move(tex)), columns_(columns), rows_(rows) {
  // An empty grid has no tile to show: its offsets would be infinite or NaN.
  if (columns < 1 || rows < 1) {
    util::Panic("Invalid sprite sheet grid %lld x %lld", static_cast<long long>(columns),
                static_cast<long long>(rows));
  }
  tex_->SetWrapS(GL_REPEAT);
  tex_->SetWrapT(GL_REPEAT);
  tex_->SetRepeat(1 / static_cast<float>(columns), 1 / static_cast<float>(rows));
  Restart();
}

void Animator::Restart(Clock::time_point now) {
  tileTime_ = now;
  row_ = 0;
  col_ = 0;
  cycles_ = 0;
}

void Animator::Update(Clock::time_point now) {
  if (maxCycles_ >= 1 && cycles_ >= maxCycles_) return;
  if (now - tileTime_ < dispTime_) return;
  tileTime_ = now;
  // The offset is written before advancing, so the first step shows tile (0, 0); with 15 columns,
  // col_ 3 gives x = 0.2.
  tex_->SetOffset(static_cast<float>(col_) / static_cast<float>(columns_),
                  static_cast<float>(row_) / static_cast<float>(rows_));
  if (++col_ < columns_) return;
  col_ = 0;
  if (++row_ < rows_) return;
  row_ = 0;
  ++cycles_;
}

std::unique_ptr<Animator> NewAnimator(std::shared_ptr<Texture2D> tex, int64_t columns, int64_t rows) {
  return std::make_unique<Animator>(std::move(tex), columns, rows);
}

}  // namespace texture
