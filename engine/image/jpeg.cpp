// JPEG through libjpeg-turbo (baseline, extended-sequential and progressive
// frames). libjpeg reports errors by longjmp; as for PNG, the setjmp sits in
// small functions without C++ objects.
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "image/decoders.h"

namespace image {

namespace {

struct JpegErrors {
  jpeg_error_mgr mgr;  // first, so that the library's pointer to it is ours too
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

// libjpeg warns, and goes on with made-up data, about truncated and corrupt
// entropy data; such a file is damaged, so a warning fails the decoding.
void OnJpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0) OnJpegError(cinfo);
}

class JpegReader {
 public:
  JpegReader() {
    cinfo_.err = jpeg_std_error(&errors_.mgr);
    errors_.mgr.error_exit = OnJpegError;
    errors_.mgr.emit_message = OnJpegMessage;
  }
  ~JpegReader() { jpeg_destroy_decompress(&cinfo_); }
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;

  j_decompress_ptr cinfo() { return &cinfo_; }
  JpegErrors& errors() { return errors_; }

 private:
  jpeg_decompress_struct cinfo_{};
  JpegErrors errors_{};
};

bool ReadHeader(JpegReader* r, std::span<const uint8_t> bytes) {
  if (setjmp(r->errors().jump)) return false;
  jpeg_create_decompress(r->cinfo());
  jpeg_mem_src(r->cinfo(), bytes.data(), bytes.size());
  jpeg_read_header(r->cinfo(), TRUE);
  r->cinfo()->out_color_space = JCS_EXT_RGBA;
  jpeg_calc_output_dimensions(r->cinfo());
  return true;
}

bool ReadPixels(JpegReader* r, RGBA* img) {
  if (setjmp(r->errors().jump)) return false;
  j_decompress_ptr cinfo = r->cinfo();
  jpeg_start_decompress(cinfo);
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = img->Pix().data() + static_cast<size_t>(cinfo->output_scanline) * img->Stride();
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

}  // namespace

util::Result<RGBA> DecodeJpeg(std::span<const uint8_t> bytes, std::string_view name) {
  JpegReader reader;
  if (!ReadHeader(&reader, bytes)) return DecodeError("jpeg", name, reader.errors().message);

  const JDIMENSION width = reader.cinfo()->output_width;
  const JDIMENSION height = reader.cinfo()->output_height;
  if (util::Status s = CheckImageSize(width, height, "jpeg", name); !s.ok()) return s.error();

  RGBA img = RGBA::ForOverwrite(static_cast<int>(width), static_cast<int>(height));
  if (!ReadPixels(&reader, &img)) return DecodeError("jpeg", name, reader.errors().message);
  return img;
}

}  // namespace image
