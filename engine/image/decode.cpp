/*
 * Picks a decoder by comparing the input's first bytes with each known signature in turn, and
 * turns a std::bad_alloc thrown during decoding into an error value. It also builds the error
 * messages the decoders share and provides the size check they run before allocating pixels. Only
 * the first matching signature is tried; input that matches none is an "unknown image format"
 * error.
 */
#include "image/decode.h"

#include <algorithm>
#include <array>
#include <new>

#include "image/decoders.h"

namespace image {

namespace {

struct Format {
  std::span<const uint8_t> signature;
  util::Result<RGBA> (*decode)(std::span<const uint8_t>, std::string_view);
};

constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr uint8_t kJpegSignature[] = {0xff, 0xd8, 0xff};

constexpr std::array kFormats = {
    Format{kPngSignature, DecodePng},
    Format{kJpegSignature, DecodeJpeg},
};

// 2^26 = 67,108,864 pixels, applied to each side and to their product.
constexpr uint64_t kMaxPixels = uint64_t{1} << 26;

}  // namespace

util::Result<RGBA> Decode(std::span<const uint8_t> bytes, std::string_view name) {
  for (const Format& f : kFormats) {
    // The length test comes first so that std::equal never reads past a short input. An empty span
    // matches no signature.
    if (bytes.size() >= f.signature.size() && std::equal(f.signature.begin(), f.signature.end(), bytes.begin())) {
      // A large image may not fit in the memory left: an error of this
      // file, not the end of the program.
      try {
        return f.decode(bytes, name);
      } catch (const std::bad_alloc&) {
        return OutOfMemory(name);
      }
    }
  }
  // `%.*s` with an explicit length, because a string_view need not end in a NUL.
  return util::Errorf("%.*s: unknown image format", static_cast<int>(name.size()), name.data());
}

util::Error DecodeError(std::string_view format, std::string_view name, std::string_view message) {
  return util::Errorf("%.*s: %.*s: %.*s", static_cast<int>(name.size()), name.data(), static_cast<int>(format.size()),
                      format.data(), static_cast<int>(message.size()), message.data());
}

util::Error OutOfMemory(std::string_view name) {
  return util::Errorf("out of memory decoding %.*s", static_cast<int>(name.size()), name.data());
}

util::Status CheckImageSize(uint64_t width, uint64_t height, std::string_view format, std::string_view name) {
  // A zero side is refused first, with its own message.
  if (width == 0 || height == 0) return DecodeError(format, name, "empty image");
  // Each side is bounded before the product, so width * height is at most 2^52 and cannot
  // overflow. For example, 100000 x 100000 gives 10^10 > 2^26, which is "image too large (100000 x
  // 100000)".
  if (width > kMaxPixels || height > kMaxPixels || width * height > kMaxPixels) {
    return DecodeError(format, name, util::Sprintf("image too large (%llu x %llu)", static_cast<unsigned long long>(width),
                                                   static_cast<unsigned long long>(height)));
  }
  return {};
}

}  // namespace image
