/*
 * Checks the image's layout, the clipping of Fill and Copy, and the straight-alpha blending of
 * BlendOver, DrawOver and DrawMask against hand-computed pixels.
 */
#include "image/rgba.h"

#include <gtest/gtest.h>

#include <vector>

namespace image {
namespace {

constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};

// The image as rows of pixels, for whole-image comparisons.
std::vector<std::vector<Pixel>> Rows(const RGBA& img) {
  std::vector<std::vector<Pixel>> rows(img.Height());
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) rows[y].push_back(img.At(x, y));
  return rows;
}

TEST(RGBA, NewImageIsTransparentBlackAndTightlyPacked) {
  RGBA img(3, 2);
  EXPECT_EQ(img.Width(), 3);
  EXPECT_EQ(img.Height(), 2);
  EXPECT_EQ(img.Stride(), 12);
  EXPECT_EQ(img.Pix().size(), 24u);
  for (uint8_t b : img.Pix()) EXPECT_EQ(b, 0);
}

TEST(RGBA, NegativeSizeGivesEmptyImage) {
  // Width -4 clamps to 0, so the buffer is empty even though the height stays 5, and every
  // coordinate lies outside.
  RGBA img(-4, 5);
  EXPECT_EQ(img.Width(), 0);
  EXPECT_TRUE(img.Pix().empty());
  img.Fill(kRed);  // nothing to do, nothing to break
  EXPECT_EQ(img.At(0, 0), Pixel{});
}

TEST(RGBA, PixelsAreStoredRowMajorFromTheTop) {
  RGBA img(2, 2);
  img.Set(1, 0, Pixel{1, 2, 3, 4});
  const auto pix = img.Pix();
  // Pixel (1, 0) starts at byte 4 × 1 = 4, and its alpha is byte 7.
  EXPECT_EQ(pix[4], 1);
  EXPECT_EQ(pix[7], 4);
  EXPECT_EQ(img.At(1, 0), (Pixel{1, 2, 3, 4}));
  EXPECT_EQ(img.At(2, 0), Pixel{});  // outside
  EXPECT_EQ(img.At(-1, 0), Pixel{});
}

TEST(RGBA, FillReplacesWithoutBlendingAndClips) {
  struct Case {
    Rect r;
    std::vector<std::vector<int>> painted;  // 1 where the fill lands
  };
  // The rectangles, in order: the whole image; one hanging off the top-left, leaving only (0, 0);
  // one past the bottom-right, leaving (2, 1); one starting just right of the last column; a
  // negative width; and an X so large that X + Width needs 64 bits.
  const Case cases[] = {
      {{0, 0, 3, 2}, {{1, 1, 1}, {1, 1, 1}}},
      {{-2, -1, 3, 2}, {{1, 0, 0}, {0, 0, 0}}},
      {{2, 1, 10, 10}, {{0, 0, 0}, {0, 0, 1}}},
      {{3, 0, 2, 2}, {{0, 0, 0}, {0, 0, 0}}},
      {{0, 0, -1, 2}, {{0, 0, 0}, {0, 0, 0}}},
      {{2147483600, 0, 100, 1}, {{0, 0, 0}, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    RGBA img(3, 2);
    // A non-zero background tells painted pixels from untouched ones.
    img.Fill(Pixel{9, 9, 9, 9});
    img.Fill(c.r, Pixel{10, 20, 30, 0});  // alpha 0 still replaces
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(img.At(x, y), (c.painted[y][x] ? Pixel{10, 20, 30, 0} : Pixel{9, 9, 9, 9}))
            << "rect " << c.r.X << "," << c.r.Y << " at " << x << "," << y;
  }
}

TEST(RGBA, CopyPlacesSourceClipped) {
  RGBA src(2, 2);
  src.Set(0, 0, kRed);
  src.Set(1, 1, Pixel{0, 0, 0, 0});
  src.Set(1, 0, kBlue);
  src.Set(0, 1, kBlue);

  RGBA dst(3, 3);
  dst.Fill(Pixel{7, 7, 7, 7});
  dst.Copy(src, -1, 2);  // only src (1, 0) lands, at (0, 2)
  dst.Copy(src, 2, 0);   // src column 0 lands in column 2
  const Pixel g{7, 7, 7, 7};
  // Column 1 of the second copy would land in column 3, outside, so source pixel (1, 1) never
  // shows.
  EXPECT_EQ(Rows(dst), (std::vector<std::vector<Pixel>>{{g, g, kRed}, {g, g, kBlue}, {kBlue, g, g}}));
}

TEST(BlendOver, StraightAlphaSourceOver) {
  struct Case {
    Pixel dst, src;
    uint8_t coverage;
    Pixel want;
  };
  // Coverage 128 of opaque white gives sa = 128/255 ≈ 0.502 over opaque black, so each channel is
  // 255 × 0.502 ≈ 128. For 128 over 128: sa ≈ 0.502, keep ≈ 0.502 × 0.498 ≈ 0.25 and outA ≈ 0.752.
  // Red is then 255 × 0.502 / 0.752 ≈ 170, blue is 255 × 0.25 / 0.752 ≈ 85, and alpha is 0.752 ×
  // 255 ≈ 192.
  const Case cases[] = {
      {{0, 0, 0, 255}, {255, 255, 255, 255}, 255, {255, 255, 255, 255}},  // opaque source replaces
      {{0, 0, 0, 255}, {255, 255, 255, 255}, 0, {0, 0, 0, 255}},          // no coverage, no change
      {{0, 0, 0, 255}, {255, 255, 255, 255}, 128, {128, 128, 128, 255}},
      {{0, 0, 0, 255}, {255, 255, 255, 127}, 255, {127, 127, 127, 255}},
      {{200, 100, 0, 255}, {255, 255, 255, 127}, 255, {227, 177, 127, 255}},  // never wraps past 255
      {{0, 0, 0, 0}, {255, 0, 0, 127}, 255, {255, 0, 0, 127}},               // over nothing: colour kept
      {{0, 0, 255, 128}, {255, 0, 0, 128}, 255, {170, 0, 85, 192}},
      {{10, 20, 30, 40}, {1, 2, 3, 0}, 255, {10, 20, 30, 40}},  // transparent source
  };
  for (const Case& c : cases) {
    uint8_t d[4] = {c.dst.R, c.dst.G, c.dst.B, c.dst.A};
    BlendOver(d, c.src, c.coverage);
    EXPECT_EQ((Pixel{d[0], d[1], d[2], d[3]}), c.want)
        << "src a=" << int(c.src.A) << " cov=" << int(c.coverage) << " dst a=" << int(c.dst.A);
  }
}

TEST(RGBA, DrawOverBlendsClipped) {
  RGBA src(2, 1);
  src.Set(0, 0, Pixel{255, 255, 255, 127});
  src.Set(1, 0, Pixel{255, 0, 0, 255});
  RGBA dst(2, 1);
  dst.Fill(Pixel{0, 0, 0, 255});
  dst.DrawOver(src, 1, 0);  // the red half falls outside
  EXPECT_EQ(dst.At(0, 0), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(dst.At(1, 0), (Pixel{127, 127, 127, 255}));
}

TEST(RGBA, DrawMaskUsesCoverageAndStride) {
  // 2 x 2 mask in rows of 3 bytes; the third byte of each row is padding.
  const uint8_t cov[] = {255, 0, 99, 128, 255, 99};
  // Width 2, height 2 and stride 3 make row 1 start at byte 3, so the mask's second row reads 128,
  // 255.
  const Mask mask{cov, 2, 2, 3};
  RGBA dst(3, 2);
  dst.Fill(Pixel{0, 0, 0, 255});
  dst.DrawMask(mask, 1, -1, Pixel{255, 255, 255, 255});  // only the mask's second row lands
  const Pixel k{0, 0, 0, 255};
  EXPECT_EQ(Rows(dst), (std::vector<std::vector<Pixel>>{{k, {128, 128, 128, 255}, {255, 255, 255, 255}}, {k, k, k}}));
}

}  // namespace
}  // namespace image
