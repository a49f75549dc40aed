// TrueType fonts drawn onto RGBA images, and the canvases text is drawn on.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "embed/store.h"
#include "image/rgba.h"
#include "math32/color.h"
#include "util/result.h"

namespace text {

class Face;

struct FontAttributes {
  double PointSize = 12;
  double DPI = 72;
  double LineSpacing = 1;  // 1: lines one line height apart
  int Hinting = 0;         // 0: none; any other value: the rasteriser's own
};

// A colour's 8-bit form: each component × 255 in 32-bit float, clamped to
// 0..255 and truncated (0.5 gives 127).
image::Pixel ToPixel(math32::Color4 c);

struct FontMetrics {
  int32_t Ascent = 0;   // 1/64 pixel
  int32_t Descent = 0;  // 1/64 pixel, positive below the baseline
  int LineHeight = 0;   // pixels: ascent + descent rounded up
};

struct TextExtent {
  int Width = 0;   // of the widest line, rounded up to whole pixels
  int Height = 0;  // from the top of the first line to the bottom of the last
};

class Font {
 public:
  explicit Font(std::unique_ptr<Face> face);
  Font(Font&&) noexcept;
  Font& operator=(Font&&) noexcept;
  ~Font();

  // Foreground the colour; background the same colour, fully transparent.
  void SetColor(math32::Color4 c);
  void SetFgColor(math32::Color4 c) { fg_ = ToPixel(c); }
  // Kept for callers; drawing never reads it.
  void SetBgColor(math32::Color4 c) { bg_ = ToPixel(c); }
  image::Pixel FgColor() const { return fg_; }
  image::Pixel BgColor() const { return bg_; }

  // Size and scale changes rebuild the face lazily, at the next use.
  void SetPointSize(double points);
  // Both non-zero: the resolution becomes DPI × sqrt(x × y), a uniform
  // enlargement, not a stretch.
  void SetScaleXY(double x, double y);
  void SetAttributes(const FontAttributes& a);
  const FontAttributes& Attributes() const { return attrib_; }

  FontMetrics Metrics();
  TextExtent MeasureText(std::string_view text);
  // Draws `text` ("\n" starts a line) in the foreground colour, source-over,
  // with the top of the first line at row y and the pen starting at column x.
  void DrawTextOnImage(std::string_view text, int x, int y, image::RGBA& dst);

  // How many times the face was sized; for tests of the lazy rebuild.
  int FaceBuilds() const { return faceBuilds_; }

 private:
  void UpdateFace();
  void BuildFace();
  template <typename GlyphOp>
  void LayOut(std::string_view text, int x, int y, bool render, GlyphOp op);

  std::unique_ptr<Face> face_;
  FontAttributes attrib_;
  image::Pixel fg_;
  image::Pixel bg_;
  double scaleX_ = 0;
  double scaleY_ = 0;
  bool changed_ = false;
  int faceBuilds_ = 0;
};

util::Result<Font> NewFontFromData(std::span<const uint8_t> ttf);
util::Result<Font> NewFont(const std::string& path);
util::Result<Font> NewEmbedFont(std::string_view name, const embed::Store& store);

// An RGBA image filled with a background colour, to draw text on.
class Canvas {
 public:
  Canvas(int width, int height, math32::Color4 background);

  void DrawText(int x, int y, std::string_view text, Font& font);
  image::Pixel BgColor() const { return bgColor_; }

  image::RGBA RGBA;

 private:
  image::Pixel bgColor_;
};

// A |width| × |height| canvas; every pixel is the background colour.
Canvas NewCanvas(int width, int height, math32::Color4 background);

}  // namespace text
