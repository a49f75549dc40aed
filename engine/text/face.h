// A parsed scalable font and its one rasterising size, over FreeType.
// Internal to the module: Font decides sizes and layout, Face only measures
// and rasterises single glyphs.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "image/rgba.h"
#include "util/result.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace text {

class Face {
  struct Private {};

 public:
  explicit Face(Private) {}
  // Parses the font; the face keeps its own copy of the bytes.
  static util::Result<std::unique_ptr<Face>> Parse(std::span<const uint8_t> bytes);
  ~Face();
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  // Sets the size in pixels per em; `hinted` false loads outlines as drawn.
  void SetSize(double pixelsPerEm, bool hinted);

  // Ascent and descent (positive below the baseline) in 1/64 pixel, from the
  // font's design values and the exact scale, not the rounded size metrics.
  int32_t Ascent() const;
  int32_t Descent() const;

  // Glyph of a code point; 0 (the font's missing-glyph shape) when absent.
  uint32_t GlyphIndex(char32_t codepoint) const;
  // Kerning between two glyphs in 1/64 pixel, 0 if the font has none.
  int64_t Kerning(uint32_t left, uint32_t right) const;

  struct Glyph {
    int64_t advance = 0;  // 1/64 pixel
    image::Mask coverage;  // valid until the next Load
    int left = 0;          // of the mask, from the pen's whole pixel
    int top = 0;           // of the mask, upwards from the baseline
  };
  // Loads a glyph; with `render`, rasterises it shifted right by `phase`
  // (0..63, 1/64 pixel) so that pen positions keep their fraction.
  Glyph Load(uint32_t index, int phase, bool render);

 private:
  struct LibraryDeleter {
    void operator()(FT_LibraryRec_* lib) const;
  };
  struct FaceDeleter {
    void operator()(FT_FaceRec_* face) const;
  };

  // Declared in order of need: the face uses the bytes and the library.
  std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library_;
  std::vector<uint8_t> bytes_;
  std::unique_ptr<FT_FaceRec_, FaceDeleter> face_;
  int32_t loadFlags_ = 0;
};

}  // namespace text
