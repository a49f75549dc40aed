/*
 * Turns a parsed Face into laid-out and drawn text. Setters only mark size changes, and Metrics
 * applies them through UpdateFace before every layout. LayOut is the single glyph walk shared by
 * MeasureText, which never rasterises, and DrawTextOnImage, which composites each mask in the
 * foreground colour. Pens and baselines stay in 64-bit 1/64-pixel units and are narrowed to int
 * only when handed to the image.
 */
#include "text/font.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "text/face.h"
#include "text/utf8.h"

namespace text {

namespace {

// Multiplies in float and truncates: 0.5 gives 127.5, then 127; 2 gives 255; negatives give 0.
uint8_t ToByte(float component) {
  const float v = component * 255.0f;
  if (!(v > 0)) return 0;  // also NaN
  return v >= 255 ? 255 : static_cast<uint8_t>(v);
}

int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// Truncation toward zero that stays defined for any double.
int64_t TruncateToInt(double v) {
  // The comparison fails for values of 1e9 or more, for infinities and for NaN, so all of them
  // become 0 instead of reaching an out-of-range cast.
  if (!(std::fabs(v) < 1e9)) return 0;
  return static_cast<int64_t>(v);
}

int Magnitude(int v) { return v == INT_MIN ? INT_MAX : std::abs(v); }

}  // namespace

image::Pixel ToPixel(math32::Color4 c) { return {ToByte(c.R), ToByte(c.G), ToByte(c.B), ToByte(c.A)}; }

Font::Font(std::unique_ptr<Face> face) : face_(std::move(face)) {
  SetColor({0, 0, 0, 1});
  BuildFace();
}

Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;
Font::~Font() = default;

void Font::SetColor(math32::Color4 c) {
  fg_ = ToPixel(c);
  bg_ = ToPixel({c.R, c.G, c.B, 0});
}

void Font::SetPointSize(double points) {
  if (points == attrib_.PointSize) return;
  attrib_.PointSize = points;
  changed_ = true;
}

void Font::SetScaleXY(double x, double y) {
  if (x == scaleX_ && y == scaleY_) return;
  scaleX_ = x;
  scaleY_ = y;
  changed_ = true;
}

void Font::SetAttributes(const FontAttributes& a) {
  // LineSpacing alone does not mark the face, since it only moves lines apart and leaves glyph
  // sizes unchanged.
  if (a.PointSize != attrib_.PointSize || a.DPI != attrib_.DPI || a.Hinting != attrib_.Hinting) changed_ = true;
  attrib_ = a;
}

void Font::UpdateFace() {
  if (changed_) BuildFace();
}

void Font::BuildFace() {
  double dpi = attrib_.DPI;
  // A zero in either scale leaves the resolution alone. With (1, 3), 72 DPI becomes about 124.7,
  // so 32 pt is about 55.4 pixels per em.
  if (scaleX_ != 0 && scaleY_ != 0) dpi *= std::sqrt(scaleX_ * scaleY_);
  face_->SetSize(attrib_.PointSize * dpi / 72, attrib_.Hinting != 0);
  changed_ = false;
  ++faceBuilds_;
}

FontMetrics Font::Metrics() {
  UpdateFace();
  const int32_t ascent = face_->Ascent();
  const int32_t descent = face_->Descent();
  // The 1/64 sum is rounded up: 705 (about 11.02 pixels) gives 12.
  return {ascent, descent, (ascent + descent + 63) >> 6};
}

// Walks the glyphs line by line, calling op(glyph, pen x in 1/64 pixel,
// baseline row) for each, and once more with an empty glyph at each line's
// end. Lines are one line height apart; the extra gap of a line spacing
// other than 1 comes after the third and every later line only.
template <typename GlyphOp>
void Font::LayOut(std::string_view text, int x, int y, bool render, GlyphOp op) {
  const FontMetrics m = Metrics();
  // At LineSpacing 1.5 and a line height of 50, the gap is 25, so four lines sit at 0, 50, 100 and
  // 175.
  const int64_t gap = TruncateToInt((attrib_.LineSpacing - 1) * m.LineHeight);
  int64_t baseline = int64_t{y} + ((m.Ascent + 32) >> 6);
  for (int line = 0;; ++line) {
    const size_t end = std::min(text.find('\n'), text.size());
    int64_t pen = int64_t{x} * 64;
    uint32_t prev = 0;
    for (char32_t cp : DecodeUtf8(text.substr(0, end))) {
      const uint32_t index = face_->GlyphIndex(cp);
      // No kerning is added before a line's first glyph, or after glyph 0.
      if (prev) pen += face_->Kerning(prev, index);
      // The pen's 1/64 fraction goes to the rasteriser as the phase; only the whole part is used
      // later to place the mask.
      const Face::Glyph glyph = face_->Load(index, static_cast<int>(pen & 63), render);
      op(glyph, pen, baseline);
      pen += glyph.advance;
      prev = index;
    }
    op(Face::Glyph{}, pen, baseline);  // the line's end, with nothing to draw
    if (end == text.size()) return;
    text.remove_prefix(end + 1);
    baseline += m.LineHeight + (line >= 2 ? gap : 0);
  }
}

TextExtent Font::MeasureText(std::string_view text) {
  int64_t widest = 0, firstBaseline = 0, lastBaseline = 0;
  bool first = true;
  LayOut(text, 0, 0, false, [&](const Face::Glyph&, int64_t pen, int64_t baseline) {
    if (first) firstBaseline = baseline, first = false;
    // Because of the end-of-line call, widest includes the last glyph's advance, not only the
    // point where that glyph starts.
    widest = std::max(widest, pen);
    lastBaseline = baseline;
  });
  return {ClampToInt((widest + 63) >> 6), ClampToInt(lastBaseline - firstBaseline + Metrics().LineHeight)};
}

void Font::DrawTextOnImage(std::string_view text, int x, int y, image::RGBA& dst) {
  LayOut(text, x, y, true, [&](const Face::Glyph& g, int64_t pen, int64_t baseline) {
    if (g.coverage.Pix.empty()) return;
    // pen >> 6 floors even for negative pens; the dropped fraction is already inside the mask
    // through the phase.
    dst.DrawMask(g.coverage, ClampToInt((pen >> 6) + g.left), ClampToInt(baseline - g.top), fg_);
  });
}

util::Result<Font> NewFontFromData(std::span<const uint8_t> ttf) {
  auto face = Face::Parse(ttf);
  if (!face.ok()) return face.error();
  return Font(std::move(face.value()));
}

util::Result<Font> NewFont(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A path that cannot be opened leaves the stream failed without end-of-file, which gives the
  // error; a file read to its end goes on to the parser.
  if (!in && !in.eof()) return util::Errorf("text: cannot read %s", path.c_str());
  return NewFontFromData(bytes);
}

util::Result<Font> NewEmbedFont(std::string_view name, const embed::Store& store) {
  auto bytes = store.ReadFile(name);
  if (!bytes.ok()) return bytes.error();
  return NewFontFromData(*bytes);
}

Canvas::Canvas(int width, int height, math32::Color4 background)
    : RGBA(Magnitude(width), Magnitude(height)), bgColor_(ToPixel(background)) {
  RGBA.Fill(bgColor_);
}

void Canvas::DrawText(int x, int y, std::string_view text, Font& font) { font.DrawTextOnImage(text, x, y, RGBA); }

Canvas NewCanvas(int width, int height, math32::Color4 background) { return Canvas(width, height, background); }

}  // namespace text
