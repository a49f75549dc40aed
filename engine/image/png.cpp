// PNG through libpng. libpng reports errors by longjmp, so every call that
// can fail runs inside a small function that holds the setjmp and no C++
// object; the objects that own memory live in the caller's frame.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "image/decoders.h"

namespace image {

namespace {

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
  char message[200];
  bool outOfMemory;  // libpng was refused memory, which its error then reports in its own words
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(src->message, sizeof src->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// libpng's memory comes from operator new, as the pixels' does.
png_voidp Allocate(png_structp png, png_alloc_size_t n) {
  void* p = ::operator new(n, std::nothrow);
  if (p == nullptr) static_cast<PngSource*>(png_get_mem_ptr(png))->outOfMemory = true;
  return p;
}

void Release(png_structp, png_voidp p) { ::operator delete(p); }

void ReadFromMemory(png_structp png, png_bytep out, size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (src->size - src->pos < n) png_error(png, "unexpected end of file");
  std::memcpy(out, src->data + src->pos, n);
  src->pos += n;
}

class PngReader {
 public:
  explicit PngReader(PngSource* src)
      : png_(png_create_read_struct_2(PNG_LIBPNG_VER_STRING, src, OnPngError, OnPngWarning, src, Allocate, Release)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {
    if (info_) png_set_read_fn(png_, src, ReadFromMemory);
  }
  ~PngReader() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  bool ok() const { return info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};

// Every colour type becomes 8-bit RGBA: palettes and grey expanded, tRNS
// turned into alpha, 16-bit samples cut to their high byte, opaque alpha added.
void RequestRgba8(png_structp png, png_infop info) {
  const int type = png_get_color_type(png, info);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
  if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  if (!(type & PNG_COLOR_MASK_ALPHA)) png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != 4 * static_cast<size_t>(png_get_image_width(png, info))) {
    png_error(png, "unsupported pixel layout");
  }
}

bool ReadHeader(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  // A damaged chunk is an error, ancillary or not.
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_read_info(png, info);
  RequestRgba8(png, info);
  return true;
}

bool ReadPixels(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

}  // namespace

util::Result<RGBA> DecodePng(std::span<const uint8_t> bytes, std::string_view name) {
  PngSource src{bytes.data(), bytes.size(), 0, {}, false};
  const auto failure = [&] { return src.outOfMemory ? OutOfMemory(name) : DecodeError("png", name, src.message); };
  PngReader reader(&src);
  if (!reader.ok()) return OutOfMemory(name);
  if (!ReadHeader(reader.png(), reader.info())) return failure();

  const png_uint_32 width = png_get_image_width(reader.png(), reader.info());
  const png_uint_32 height = png_get_image_height(reader.png(), reader.info());
  if (util::Status s = CheckImageSize(width, height, "png", name); !s.ok()) return s.error();

  RGBA img = RGBA::ForOverwrite(static_cast<int>(width), static_cast<int>(height));
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = img.Pix().data() + static_cast<size_t>(y) * img.Stride();
  if (!ReadPixels(reader.png(), reader.info(), rows.data())) return failure();
  return img;
}

}  // namespace image
