// RGBA images: 8 bits per channel, straight (non-premultiplied) alpha, rows
// from the top. Fill and copy compositing, always clipped to the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace image {

struct Pixel {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
  uint8_t A = 0;

  friend bool operator==(const Pixel&, const Pixel&) = default;
};

// A rectangle of pixels: X and Y of its top-left corner, then its size.
struct Rect {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

// A read-only 8-bit coverage mask, such as a rasterised glyph.
struct Mask {
  std::span<const uint8_t> Pix;
  int Width = 0;
  int Height = 0;
  int Stride = 0;
};

class RGBA {
 public:
  RGBA() = default;
  // All pixels zero (transparent black). A negative size gives an empty image.
  RGBA(int width, int height);
  // For decoders that write every pixel: the pixels start undefined, which
  // spares clearing memory that is overwritten at once.
  static RGBA ForOverwrite(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return 4 * width_; }
  Rect Bounds() const { return {0, 0, width_, height_}; }
  std::span<uint8_t> Pix() { return pix_; }
  std::span<const uint8_t> Pix() const { return pix_; }

  // The pixel at (x, y); transparent black outside the image.
  Pixel At(int x, int y) const;
  void Set(int x, int y, Pixel p);

  // Replaces every pixel of `r` (clipped) by `colour`, without blending.
  void Fill(Rect r, Pixel colour);
  void Fill(Pixel colour) { Fill(Bounds(), colour); }
  // Replaces pixels by those of `src` placed with its top-left corner at (x, y).
  void Copy(const RGBA& src, int x, int y);
  // Composites `src`, placed at (x, y), source-over.
  void DrawOver(const RGBA& src, int x, int y);
  // Composites `colour`, scaled by the mask's coverage, source-over; the
  // mask's top-left corner goes to (x, y).
  void DrawMask(const Mask& mask, int x, int y, Pixel colour);

 private:
  uint8_t* PixelAt(int x, int y) { return pix_.data() + static_cast<size_t>(y) * Stride() + 4 * static_cast<size_t>(x); }
  template <typename PixelOp>
  void ForEachCovered(Rect placed, PixelOp op);

  // Makes new elements without initialising them; resizes fill as asked.
  template <typename T>
  struct DefaultInitAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
      using other = DefaultInitAllocator<U>;
    };
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
      if constexpr (sizeof...(Args) == 0) {
        ::new (static_cast<void*>(p)) U;
      } else {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
      }
    }
  };
  struct Uninitialised {};
  RGBA(int width, int height, Uninitialised);

  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t, DefaultInitAllocator<uint8_t>> pix_;
};

// Straight-alpha source-over of `src`, weighted by `coverage` (0..255), onto
// the four bytes at `dst`.
void BlendOver(uint8_t* dst, Pixel src, uint8_t coverage);

}  // namespace image
