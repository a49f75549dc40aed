/*
 * Builds PNG and JPEG fixtures in memory with libpng and libjpeg, writing raw rows so that each
 * case controls exactly what the file stores, then drives Decode with them. Every PNG colour type,
 * depth, interlace and transparency variant must give straight 8-bit RGBA, and each JPEG frame
 * type must come back within 3 of its flat blocks. Every truncation must fail with the file's
 * name, and every byte flip must either fail or give a well-formed image. Unknown, empty and
 * oversized inputs must give set messages, and refused allocations must become "out of memory
 * decoding <name>".
 */
#include "image/decode.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <string>
#include <vector>

#include "testsupport/allocation_limit.h"

namespace image {
namespace {

using Bytes = std::vector<uint8_t>;

// --- Fixtures, written with the same libraries on the encoding side. ---

// 5 x 3 picture; every value a multiple of 17 so that 4-bit grey is exact.
RGBA Picture() {
  // Each value is distinct per pixel in R, e.g. R = 17 * (x + 5y) runs 0..238, which the
  // colour-key cases rely on.
  RGBA img(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      img.Set(x, y, Pixel{uint8_t(17 * (x + 5 * y)), uint8_t(255 - 17 * x), uint8_t(34 * y), uint8_t(255 - 51 * y)});
  return img;
}

// One PNG variant: its colour type, bit depth, interlacing and whether a colour key is added.
struct PngCase {
  const char* label;
  int colorType;
  int bitDepth;
  bool interlaced;
  bool colourKey = false;  // a tRNS colour key that makes pixel (0, 0) transparent
};

// libpng write callback. The vector comes from the io pointer given to png_set_write_fn.
void AppendToBytes(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// File samples of one pixel for the case's colour type (palette: the index).
std::vector<uint16_t> Samples(const PngCase& c, Pixel p, int x, int y) {
  // Only sub-byte grey drops low bits. At depth 4, R = 238 is written as 238 >> 4 = 14, which the
  // decoder expands back to 14 * 17 = 238.
  const int shift = c.bitDepth < 8 ? 8 - c.bitDepth : 0;
  switch (c.colorType) {
    case PNG_COLOR_TYPE_RGB: return {p.R, p.G, p.B};
    case PNG_COLOR_TYPE_RGBA: return {p.R, p.G, p.B, p.A};
    // Grey stores R alone, since Expected copies R into all three channels.
    case PNG_COLOR_TYPE_GRAY: return {uint16_t(p.R >> shift)};
    case PNG_COLOR_TYPE_GRAY_ALPHA: return {p.R, p.A};
    // Palette: the pixel's raster index. At most 14 for 15 pixels, so it fits a 4-bit index.
    default: return {uint16_t(x + 5 * y)};
  }
}

// What the decoder must return for a pixel of Picture().
Pixel Expected(const PngCase& c, Pixel p, int x, int y) {
  // RGBA and palette keep the pixel unchanged, because the palette carries each pixel's own colour
  // and its alpha through tRNS.
  Pixel e = p;
  switch (c.colorType) {
    case PNG_COLOR_TYPE_RGB: e = {p.R, p.G, p.B, 255}; break;
    case PNG_COLOR_TYPE_GRAY: e = {p.R, p.R, p.R, 255}; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: e = {p.R, p.R, p.R, p.A}; break;
  }
  // The key is pixel (0, 0)'s own colour, and R is unique per pixel, so no other pixel matches it.
  if (c.colourKey && x == 0 && y == 0) e.A = 0;
  return e;
}

// Packs samples most significant first. Sub-byte depths fill a byte before emitting it, e.g. five
// 4-bit samples give two full bytes plus one half byte.
Bytes PackRow(const PngCase& c, const RGBA& pic, int y) {
  Bytes row;
  int bits = 0, acc = 0;
  for (int x = 0; x < pic.Width(); ++x) {
    for (uint16_t s : Samples(c, pic.At(x, y), x, y)) {
      if (c.bitDepth == 16) {
        row.push_back(uint8_t(s));  // high byte is what counts; the low byte is noise
        row.push_back(0x5a);
      } else if (c.bitDepth == 8) {
        row.push_back(uint8_t(s));
      } else {
        acc = (acc << c.bitDepth) | s;
        if ((bits += c.bitDepth) == 8) row.push_back(uint8_t(acc)), bits = 0, acc = 0;
      }
    }
  }
  // A leftover partial byte is shifted to the top, padding the unused low bits with zeros.
  if (bits) row.push_back(uint8_t(acc << (8 - bits)));
  return row;
}

// Writes unfiltered row data of its own packing, so each case decides the stored depth and
// samples.
Bytes EncodePng(const PngCase& c, const RGBA& pic) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendToBytes, nullptr);
  png_set_IHDR(png, info, pic.Width(), pic.Height(), c.bitDepth, c.colorType,
               c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // One palette entry and one tRNS alpha per pixel, in raster order, so index x + 5y maps back to
  // its pixel.
  std::vector<png_color> palette;
  std::vector<png_byte> alpha;
  if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
    for (int y = 0; y < pic.Height(); ++y)
      for (int x = 0; x < pic.Width(); ++x) {
        const Pixel p = pic.At(x, y);
        palette.push_back({p.R, p.G, p.B});
        alpha.push_back(p.A);
      }
    png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
  }
  if (c.colourKey) {
    const Pixel p = pic.At(0, 0);
    // png_color_16 holds index, red, green, blue, gray. Gray takes R because grey files store R.
    png_color_16 key{0, p.R, p.G, p.B, p.R};
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  // The rows must outlive png_write_image, which reads them through `ptrs`.
  std::vector<Bytes> rows;
  for (int y = 0; y < pic.Height(); ++y) rows.push_back(PackRow(c, pic, y));
  std::vector<png_bytep> ptrs;
  for (Bytes& r : rows) ptrs.push_back(r.data());
  png_write_image(png, ptrs.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A file that ends at the start of its first IDAT chunk, after a header that
// claims `width` x `height`.
Bytes PngHeaderOnly(png_uint_32 width, png_uint_32 height) {
  // Used where the decoder must stop before any pixel data: the size check, or allocating the
  // pixels or a row.
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendToBytes, nullptr);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_destroy_write_struct(&png, &info);
  // An IDAT chunk header claiming 10 bytes, with neither data nor CRC after it.
  out.insert(out.end(), {0, 0, 0, 10, 'I', 'D', 'A', 'T'});
  return out;
}

// 16 x 16 picture of four flat 8 x 8 blocks, which JPEG keeps nearly exact.
constexpr Pixel kBlocks[4] = {{200, 30, 40, 255}, {20, 180, 60, 255}, {30, 60, 220, 255}, {240, 240, 240, 255}};
// Block index (y / 8) * 2 + x / 8. For example, (9, 3) gives 0 * 2 + 1 = 1, the green block.
Pixel BlockAt(int x, int y) { return kBlocks[(y / 8) * 2 + x / 8]; }

// What makes libjpeg write an extended-sequential (SOF1) frame, if anything.
enum class Extended { kNo, kWideQuantTable, kThirdHuffmanTable };

struct JpegCase {
  const char* label;
  bool grey;
  Extended extended;
  bool progressive;
};

// Quality 100 and 1 x 1 sampling keep the flat blocks within the tolerance of 3 the tests allow.
Bytes EncodeJpeg(const JpegCase& c) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  err.output_message = [](j_common_ptr) {};  // the 16-bit table's caution is intended
  jpeg_create_compress(&cinfo);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buf, &size);
  cinfo.image_width = 16;
  cinfo.image_height = 16;
  cinfo.input_components = c.grey ? 1 : 3;
  cinfo.in_color_space = c.grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  // No chroma subsampling, so every pixel keeps its own colour samples.
  for (int i = 0; i < cinfo.num_components; ++i) cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
  // A third Huffman table is beyond what baseline allows, so libjpeg must write the frame as
  // extended-sequential (SOF1).
  if (c.extended == Extended::kThirdHuffmanTable) {
    cinfo.optimize_coding = TRUE;  // so that libjpeg builds the third tables
    cinfo.comp_info[2].dc_tbl_no = cinfo.comp_info[2].ac_tbl_no = 2;
  }
  // A quantisation value of 300 needs a 16-bit table, which baseline lacks. Passing FALSE for
  // force_baseline stops libjpeg clamping it to 255.
  if (c.extended == Extended::kWideQuantTable) {
    unsigned int table[DCTSIZE2];
    std::fill(std::begin(table), std::end(table), 1u);
    table[DCTSIZE2 - 1] = 300;
    jpeg_add_quant_table(&cinfo, 0, table, 100, FALSE);
    jpeg_add_quant_table(&cinfo, 1, table, 100, FALSE);
  }
  if (c.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  // Sized for RGB. Grey rows use only the first 16 bytes.
  std::vector<uint8_t> row(16 * 3);
  while (cinfo.next_scanline < 16) {
    const int y = int(cinfo.next_scanline);
    for (int x = 0; x < 16; ++x) {
      const Pixel p = BlockAt(x, y);
      if (c.grey) row[x] = p.G;
      else row[3 * x] = p.R, row[3 * x + 1] = p.G, row[3 * x + 2] = p.B;
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // jpeg_mem_dest allocated the buffer with malloc, so it is copied out and then freed.
  Bytes out(buf, buf + size);
  free(buf);
  return out;
}

// Returns the first 0xFF followed by `marker`, or end() when there is none.
Bytes::const_iterator FindMarker(const Bytes& b, uint8_t marker) {
  const uint8_t m[2] = {0xff, marker};
  return std::search(b.begin(), b.end(), std::begin(m), std::end(m));
}

bool HasMarker(const Bytes& b, uint8_t marker) { return FindMarker(b, marker) != b.end(); }

// The baseline fixture with a frame header that claims `width` x `height`.
Bytes JpegClaiming(uint16_t width, uint16_t height) {
  // `size` is the offset of the height field, 5 bytes past the SOF0 marker, with the width 2 bytes
  // after it.
  Bytes file = EncodeJpeg({"baseline", false, Extended::kNo, false});
  // SOF0: marker (2 bytes), length (2), precision (1), height (2), width (2).
  const size_t size = FindMarker(file, 0xc0) - file.cbegin() + 5;
  file[size] = uint8_t(height >> 8);
  file[size + 1] = uint8_t(height);
  file[size + 2] = uint8_t(width >> 8);
  file[size + 3] = uint8_t(width);
  return file;
}

// --- Tests ---

const PngCase kPngCases[] = {
    {"rgba8", PNG_COLOR_TYPE_RGBA, 8, false},
    {"rgb8", PNG_COLOR_TYPE_RGB, 8, false},
    {"grey8", PNG_COLOR_TYPE_GRAY, 8, false},
    {"grey4", PNG_COLOR_TYPE_GRAY, 4, false},
    {"grey-alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
    {"palette8-trns", PNG_COLOR_TYPE_PALETTE, 8, false},
    {"palette4-trns", PNG_COLOR_TYPE_PALETTE, 4, false},
    {"rgba16", PNG_COLOR_TYPE_RGBA, 16, false},
    {"rgb8-interlaced", PNG_COLOR_TYPE_RGB, 8, true},
    {"rgb8-colour-key", PNG_COLOR_TYPE_RGB, 8, false, true},
    {"grey8-colour-key", PNG_COLOR_TYPE_GRAY, 8, false, true},
};

TEST(DecodePng, EveryColourTypeGivesStraightRgba) {
  // Stride must be 20, that is 5 pixels times 4 bytes, with no row padding.
  const RGBA pic = Picture();
  for (const PngCase& c : kPngCases) {
    auto img = Decode(EncodePng(c, pic), c.label);
    ASSERT_TRUE(img.ok()) << c.label << ": " << img.error().message;
    ASSERT_EQ(img->Width(), 5) << c.label;
    ASSERT_EQ(img->Height(), 3) << c.label;
    EXPECT_EQ(img->Stride(), 20) << c.label;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const Pixel got = img->At(x, y), want = Expected(c, pic.At(x, y), x, y);
        EXPECT_EQ(got, want) << c.label << " at " << x << "," << y << ": got " << int(got.R) << " " << int(got.G) << " "
                             << int(got.B) << " " << int(got.A);
      }
  }
}

const JpegCase kJpegCases[] = {
    {"baseline", false, Extended::kNo, false},
    {"extended-sequential", false, Extended::kWideQuantTable, false},
    {"extended-sequential-grey", true, Extended::kWideQuantTable, false},
    {"extended-sequential-3-huffman", false, Extended::kThirdHuffmanTable, false},
    {"progressive", false, Extended::kNo, true},
};

TEST(DecodeJpeg, FrameTypesDecodeToTheBlocks) {
  for (const JpegCase& c : kJpegCases) {
    const Bytes file = EncodeJpeg(c);
    // Checks the fixture first, so a libjpeg that wrote baseline instead of SOF1 cannot make the
    // extended cases pass without testing anything.
    ASSERT_EQ(HasMarker(file, 0xc1), c.extended != Extended::kNo) << c.label << ": fixture has the wrong frame type";
    auto img = Decode(file, c.label);
    ASSERT_TRUE(img.ok()) << c.label << ": " << img.error().message;
    ASSERT_EQ(img->Width(), 16);
    ASSERT_EQ(img->Height(), 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const Pixel got = img->At(x, y), b = BlockAt(x, y);
        // Grey fixtures were written from G, so all three channels should come back as that value.
        const Pixel want = c.grey ? Pixel{b.G, b.G, b.G, 255} : b;
        EXPECT_NEAR(got.R, want.R, 3) << c.label << " at " << x << "," << y;
        EXPECT_NEAR(got.G, want.G, 3) << c.label << " at " << x << "," << y;
        EXPECT_NEAR(got.B, want.B, 3) << c.label << " at " << x << "," << y;
        EXPECT_EQ(got.A, 255) << c.label;
      }
  }
}

struct Damaged {
  const char* label;
  Bytes file;
};

// Covers the two PNG layouts with tRNS or alpha and the three non-baseline JPEG frame types.
std::vector<Damaged> IntactFiles() {
  return {{"rgba.png", EncodePng(kPngCases[0], Picture())},
          {"palette.png", EncodePng(kPngCases[5], Picture())},
          {"sof1.jpg", EncodeJpeg(kJpegCases[1])},
          {"sof1-3-huffman.jpg", EncodeJpeg(kJpegCases[3])},
          {"progressive.jpg", EncodeJpeg(kJpegCases[4])}};
}

TEST(Decode, EveryTruncationIsAnErrorNamingTheFile) {
  for (const Damaged& d : IntactFiles()) {
    // Every prefix from 0 to size - 1 bytes must fail. Length 0 fails as an unknown format, which
    // still begins with the label.
    for (size_t n = 0; n < d.file.size(); ++n) {
      auto img = Decode(std::span(d.file).first(n), d.label);
      ASSERT_FALSE(img.ok()) << d.label << " cut to " << n << " of " << d.file.size() << " bytes";
      ASSERT_EQ(img.error().message.rfind(std::string(d.label) + ": ", 0), 0u) << img.error().message;
    }
  }
}

// Every chunk of a PNG carries a CRC, so any flipped byte is detected. A JPEG
// has no check sum: a flip may go unnoticed, but must not do harm.
TEST(Decode, FlippedBytesFailCleanly) {
  for (const Damaged& d : IntactFiles()) {
    // The second byte of the PNG signature is 'P'; the JPEG signature starts with 0xFF there.
    const bool png = d.file[1] == 'P';
    int failures = 0;
    for (size_t i = 0; i < d.file.size(); ++i) {
      Bytes bad = d.file;
      // XOR with 0xFF changes every bit of the byte, at each position in turn.
      bad[i] ^= 0xff;
      auto img = Decode(bad, d.label);
      if (!img.ok()) ++failures;
      if (png) {
        EXPECT_FALSE(img.ok()) << d.label << " flipped at " << i;
      }
      if (img.ok()) {
        // Any image that does decode must have exactly width * height * 4 pixel bytes.
        EXPECT_EQ(img->Pix().size(), size_t(img->Width()) * img->Height() * 4);
      }
    }
    // Even for JPEG, at least one flip must be caught.
    EXPECT_GT(failures, 0) << d.label;
  }
}

TEST(Decode, RejectedInputs) {
  struct Case {
    const char* label;
    Bytes file;
    const char* message;
  };
  const Case cases[] = {
      {"empty", {}, "empty: unknown image format"},
      {"a.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, "a.gif: unknown image format"},
      {"huge.png", PngHeaderOnly(100000, 100000), "huge.png: png: image too large (100000 x 100000)"},
      {"jpeg-signature-only.jpg", {0xff, 0xd8, 0xff}, "jpeg-signature-only.jpg: jpeg: "},
  };
  for (const Case& c : cases) {
    auto img = Decode(c.file, c.label);
    ASSERT_FALSE(img.ok()) << c.label;
    EXPECT_EQ(img.error().message.rfind(c.message, 0), 0u) << img.error().message;
  }
}

// Each file claims more than the 1 MiB the test leaves for one allocation:
// the decoder's pixels, or a row of libpng's own.
TEST(Decode, LackOfMemoryIsAnErrorNamingTheFile) {
  // 1024 x 1024 x 4 is 4 MiB of pixels, and a 2^18 x 1 RGBA row is 2^20 bytes. The JPEG reuses the
  // baseline fixture with a patched frame size.
  struct Case {
    const char* label;
    Bytes file;
  };
  const Case cases[] = {
      {"data/pixels.png", PngHeaderOnly(1024, 1024)},  // 4 MiB of pixels
      {"data/row.png", PngHeaderOnly(1 << 18, 1)},     // a row of 1 MiB
      {"data/pixels.jpg", JpegClaiming(1024, 1024)},
  };
  for (const Case& c : cases) {
    // Starts as a valid empty image so that the failed result can be assigned over it.
    util::Result<RGBA> img = RGBA();
    {
      // The limit ends with this scope, before the assertions, so gtest's own allocations are not
      // refused.
      const testsupport::AllocationLimit limit(1 << 20);
      img = Decode(c.file, c.label);
    }
    ASSERT_FALSE(img.ok()) << c.label;
    // The exact message for all three, whether libpng, libjpeg or the pixel allocation was
    // refused.
    EXPECT_EQ(img.error().message, std::string("out of memory decoding ") + c.label);
  }
}

}  // namespace
}  // namespace image
