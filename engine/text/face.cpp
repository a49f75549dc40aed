/*
 * Wraps one FreeType face parsed from a byte buffer. Parse sets up a library and face of its own,
 * SetSize picks the pixel size and hinting, and the metric, kerning and glyph calls then read at
 * that size, mostly in 1/64 pixel.
 */
#include "text/face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace text {

namespace {

// FreeType's own table of error texts (its build here leaves out
// FT_Error_String).
#undef FTERRORS_H_
// With these macros, including FreeType's error header below expands into code and text pairs
// ended by a {0, nullptr} entry, the sentinel FtError stops at.
#define FT_ERRORDEF(e, v, s) {e, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
struct FtErrorText {
  int code;
  const char* text;
};
const FtErrorText kFtErrors[] =
#include FT_ERRORS_H

util::Error FtError(FT_Error err) {
  for (const FtErrorText* e = kFtErrors; e->text; ++e) {
    if (e->code == err) return util::Errorf("text: %s", e->text);
  }
  return util::Errorf("text: FreeType error %d", err);
}

}  // namespace

void Face::LibraryDeleter::operator()(FT_LibraryRec_* lib) const { FT_Done_FreeType(lib); }
void Face::FaceDeleter::operator()(FT_FaceRec_* face) const { FT_Done_Face(face); }

util::Result<std::unique_ptr<Face>> Face::Parse(std::span<const uint8_t> bytes) {
  auto f = std::make_unique<Face>(Private{});
  FT_Library lib = nullptr;
  if (FT_Error err = FT_Init_FreeType(&lib)) return FtError(err);
  f->library_.reset(lib);

  // FreeType reads the face from this buffer without copying it, so the copy must live as long as
  // the face.
  f->bytes_.assign(bytes.begin(), bytes.end());
  FT_Face face = nullptr;
  if (FT_Error err = FT_New_Memory_Face(lib, f->bytes_.data(), static_cast<FT_Long>(f->bytes_.size()), 0, &face)) {
    return FtError(err);
  }
  f->face_.reset(face);
  if (!FT_IS_SCALABLE(face)) return util::Error{"text: not a scalable font"};
  return f;
}

Face::~Face() = default;

void Face::SetSize(double pixelsPerEm, bool hinted) {
  // The size goes to FreeType in 1/64 pixel, which keeps fractional sizes
  // (a resolution scaled by sqrt(3) is not a whole number of dots per inch).
  double height = pixelsPerEm * 64;
  // The negated test also catches NaN; zero, negative and NaN sizes all become 1/64 pixel.
  if (!(height >= 1)) height = 1;
  FT_Size_RequestRec req{};
  req.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
  // For 12.5 pixels per em the request is 800; the cap keeps it within 65535 whole pixels.
  req.height = std::lround(std::min(height, 65535.0 * 64));
  FT_Request_Size(face_.get(), &req);  // on failure the previous size stays
  loadFlags_ = FT_LOAD_NO_BITMAP | (hinted ? 0 : FT_LOAD_NO_HINTING);
}

int32_t Face::Ascent() const {
  return static_cast<int32_t>(FT_MulFix(face_->ascender, face_->size->metrics.y_scale));
}

int32_t Face::Descent() const {
  // FreeType's descender is negative below the baseline; negating it makes Descent a positive
  // distance.
  return static_cast<int32_t>(FT_MulFix(-face_->descender, face_->size->metrics.y_scale));
}

uint32_t Face::GlyphIndex(char32_t codepoint) const { return FT_Get_Char_Index(face_.get(), codepoint); }

int64_t Face::Kerning(uint32_t left, uint32_t right) const {
  if (!FT_HAS_KERNING(face_.get())) return 0;
  FT_Vector delta{};
  // Unfitted kerning is scaled to the size but not rounded to whole pixels; a failed lookup counts
  // as none.
  if (FT_Get_Kerning(face_.get(), left, right, FT_KERNING_UNFITTED, &delta)) return 0;
  return delta.x;
}

Face::Glyph Face::Load(uint32_t index, int phase, bool render) {
  Glyph g;
  FT_GlyphSlot slot = face_->glyph;
  if (FT_Load_Glyph(face_.get(), index, loadFlags_)) return g;
  g.advance = slot->advance.x;
  if (!render || slot->format != FT_GLYPH_FORMAT_OUTLINE) return g;
  // The phase shifts the outline right by that many 1/64 pixels before rendering.
  FT_Outline_Translate(&slot->outline, phase, 0);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) return g;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.pitch < 0 || bm.rows == 0 || bm.width == 0) return g;
  // The last row needs only width bytes: pitch 12, 10 rows and width 9 give 12 * 9 + 9 = 117.
  const size_t size = static_cast<size_t>(bm.pitch) * (bm.rows - 1) + bm.width;
  g.coverage = image::Mask{{bm.buffer, size}, static_cast<int>(bm.width), static_cast<int>(bm.rows), bm.pitch};
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  return g;
}

}  // namespace text
