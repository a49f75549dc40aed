/*
 * Holds an RGBA image as one tightly packed byte vector and draws into it. Set, Fill, Copy,
 * DrawOver and DrawMask all go through ForEachCovered, which clips the placement to the image. It
 * passes each covered destination pixel, with its offset inside the placement, to a per-pixel
 * operation. Fill and Copy overwrite bytes, while DrawOver and DrawMask blend through BlendOver,
 * which works in doubles and rounds back to bytes.
 */
#include "image/rgba.h"

#include <algorithm>
#include <cstring>

namespace image {

namespace {

int NonNegative(int v) { return v < 0 ? 0 : v; }

uint8_t RoundToByte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0) + 0.5); }

}  // namespace

// Sizes the vector without clearing it: the allocator default-initialises the bytes, so they stay
// undefined until written.
RGBA::RGBA(int width, int height, Uninitialised)
    : width_(NonNegative(width)),
      height_(NonNegative(height)),
      pix_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) {}

RGBA::RGBA(int width, int height) : RGBA(width, height, Uninitialised{}) {
  std::fill(pix_.begin(), pix_.end(), 0);
}

RGBA RGBA::ForOverwrite(int width, int height) { return RGBA(width, height, Uninitialised{}); }

Pixel RGBA::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const uint8_t* p = pix_.data() + static_cast<size_t>(y) * Stride() + 4 * static_cast<size_t>(x);
  return {p[0], p[1], p[2], p[3]};
}

void RGBA::Set(int x, int y, Pixel p) {
  Fill({x, y, 1, 1}, p);
}

// Calls op(destination pixel, column, row) for every pixel of `placed` that
// lies inside the image; column and row count from the corner of `placed`.
template <typename PixelOp>
void RGBA::ForEachCovered(Rect placed, PixelOp op) {
  // 64-bit so that far-away placements cannot overflow.
  const int64_t x0 = std::max<int64_t>(placed.X, 0);
  const int64_t y0 = std::max<int64_t>(placed.Y, 0);
  // The sum is taken in 64 bits. With X 2147483600 and width 100 it is 2147483700, so x1 falls to
  // the image width, x0 lies beyond it, and no column runs.
  const int64_t x1 = std::min<int64_t>(int64_t{placed.X} + NonNegative(placed.Width), width_);
  const int64_t y1 = std::min<int64_t>(int64_t{placed.Y} + NonNegative(placed.Height), height_);
  for (int64_t y = y0; y < y1; ++y) {
    uint8_t* d = PixelAt(static_cast<int>(x0), static_cast<int>(y));
    for (int64_t x = x0; x < x1; ++x, d += 4) {
      op(d, static_cast<int>(x - placed.X), static_cast<int>(y - placed.Y));
    }
  }
}

void RGBA::Fill(Rect r, Pixel colour) {
  ForEachCovered(r, [&](uint8_t* d, int, int) { std::memcpy(d, &colour, 4); });
}

void RGBA::Copy(const RGBA& src, int x, int y) {
  ForEachCovered({x, y, src.width_, src.height_}, [&](uint8_t* d, int sx, int sy) {
    std::memcpy(d, src.pix_.data() + static_cast<size_t>(sy) * src.Stride() + 4 * static_cast<size_t>(sx), 4);
  });
}

void RGBA::DrawOver(const RGBA& src, int x, int y) {
  ForEachCovered({x, y, src.width_, src.height_}, [&](uint8_t* d, int sx, int sy) {
    BlendOver(d, src.At(sx, sy), 255);
  });
}

void RGBA::DrawMask(const Mask& mask, int x, int y, Pixel colour) {
  ForEachCovered({x, y, mask.Width, mask.Height}, [&](uint8_t* d, int mx, int my) {
    BlendOver(d, colour, mask.Pix[static_cast<size_t>(my) * mask.Stride + mx]);
  });
}

void BlendOver(uint8_t* dst, Pixel src, uint8_t coverage) {
  const double sa = src.A * coverage / (255.0 * 255.0);
  // Returning here also keeps the division below from meeting outA zero, which a zero source
  // weight over zero destination alpha would give; dst is left as it was.
  if (sa == 0) return;
  const double keep = (dst[3] / 255.0) * (1 - sa);  // destination weight
  const double outA = sa + keep;
  const uint8_t s[3] = {src.R, src.G, src.B};
  for (int c = 0; c < 3; ++c) dst[c] = RoundToByte((s[c] * sa + dst[c] * keep) / outA);
  dst[3] = RoundToByte(outA * 255);
}

}  // namespace image
