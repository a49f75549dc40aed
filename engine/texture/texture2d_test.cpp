/*
 * Tests the image-based Texture2D constructors without rendering: decoding a file of an
 * embed::Store, passing on the store's or the decoder's error unchanged, and dying at once on a
 * null image. Two byte helpers make broken variants of a small PNG, either by cutting it short or
 * by inverting one byte.
 */
#include "texture/texture2d.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "image/decode.h"

namespace texture {
namespace {

using Bytes = std::vector<uint8_t>;

// 2 × 2 RGBA PNG: red, half-transparent green / transparent blue, (10, 20, 30, 40).
const Bytes kPNG = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00,
    0x16, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x08, 0x1b, 0x18, 0x40, 0x34,
    0x97, 0x88, 0x9c, 0x06, 0x00, 0x36, 0xa9, 0x04, 0xe1, 0x66, 0x07, 0x05, 0x49, 0x00, 0x00, 0x00, 0x00, 0x49,
    0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// n must not exceed b.size(); the result is the first n bytes.
Bytes Truncated(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + n); }

// Inverts all bits of the byte at index at, which must lie inside b; b is taken by value, so the
// shared table stays intact.
Bytes Corrupted(Bytes b, size_t at) {
  b[at] ^= 0xff;
  return b;
}

// Start of image, then a quantisation table cut short.
const Bytes kTruncatedJPEG = {0xff, 0xd8, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x08, 0x06};

TEST(DecodeEmbedImage, GivesTheDecodedPixels) {
  const embed::Store store({{"data/images/two.png", kPNG}});
  auto rgba = DecodeEmbedImage("data/images/two.png", store);
  ASSERT_TRUE(rgba.ok()) << rgba.error().message;
  EXPECT_EQ(rgba->Width(), 2);
  EXPECT_EQ(rgba->Height(), 2);
  EXPECT_EQ(rgba->At(1, 0), (image::Pixel{0, 255, 0, 128}));
  EXPECT_EQ(rgba->At(0, 1), (image::Pixel{0, 0, 255, 0}));

  auto tex = NewTexture2DFromEmbedImage("data/images/two.png", store);
  ASSERT_TRUE(tex.ok()) << tex.error().message;
  EXPECT_NE(*tex, nullptr);
}

TEST(NewTexture2DFromEmbedImage, PassesOnTheErrorOfAMissingOrUndecodableFile) {
  const struct {
    const char* label;
    Bytes bytes;
  } cases[] = {
      {"not an image", {'h', 'e', 'l', 'l', 'o'}},
      {"empty file", {}},
      {"PNG cut inside its header", Truncated(kPNG, 20)},
      {"PNG cut inside its pixel data", Truncated(kPNG, 50)},
      {"PNG with damaged pixel data", Corrupted(kPNG, 45)},
      {"JPEG cut inside its first table", kTruncatedJPEG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const embed::Store store({{"bad", c.bytes}});
    // The expected message comes from decoding the same bytes directly, so the test follows
    // whatever wording the decoder uses; each case must first fail there.
    const auto want = image::Decode(c.bytes, "bad");
    ASSERT_FALSE(want.ok());
    auto tex = NewTexture2DFromEmbedImage("bad", store);
    ASSERT_FALSE(tex.ok());
    EXPECT_EQ(tex.error().message, want.error().message);
  }

  const embed::Store store({{"bad", kPNG}});
  auto missing = NewTexture2DFromEmbedImage("data/images/none.png", store);
  ASSERT_FALSE(missing.ok());
  // A name absent from the store fails with exactly the store's own ReadFile error.
  EXPECT_EQ(missing.error().message, store.ReadFile("data/images/none.png").error().message);
}

// Caught where it is given, not at the first upload.
TEST(Texture2DDeathTest, RefusesANullImage) {
  // A valid one-pixel image, so the second statement can die only in SetFromRGBA and not in the
  // factory.
  const auto pixel = std::make_shared<const image::RGBA>(1, 1);
  EXPECT_DEATH(NewTexture2DFromRGBA(nullptr), "Texture2D.SetFromRGBA: the image is null");
  EXPECT_DEATH(NewTexture2DFromRGBA(pixel)->SetFromRGBA(nullptr), "Texture2D.SetFromRGBA: the image is null");
}

}  // namespace
}  // namespace texture
