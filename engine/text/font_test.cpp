/*
 * Checks Font and Canvas against the GUI fonts' design values, which are read unscaled through
 * FreeType directly, and against the pixels of drawn canvases. ReadDesign supplies font units and
 * kSettings the expected pixel sizes. InkBox and InkRunBottoms locate the pixels that differ from
 * the background. The tests cover metrics, scale as resolution, the lazy rebuild, glyph and pen
 * placement, kerning, line layout, colours and blending, clipping, canvas filling and font
 * loading.
 */
#include "text/font.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gui/assets/assets.h"

namespace text {
namespace {

// The project's own fonts: the GUI's built-in ones. The monospace font has
// no kerning table, the sans-serif one has.
const char kMono[] = "fonts/FreeMono.ttf";
const char kKerned[] = "fonts/FreeSans.ttf";

std::vector<uint8_t> FontBytes(const char* name = kMono) { return assets::MustAsset(name); }

Font MustFont(const char* name = kMono) {
  auto f = NewFontFromData(FontBytes(name));
  EXPECT_TRUE(f.ok()) << f.error().message;
  return std::move(f).value();
}

// A FreeType face over a font's bytes, for reading design values directly.
struct FreeTypeFace {
  // bytes is initialised before the body runs, and the memory face reads that buffer in place, so
  // the buffer must outlive the face. The destructor body frees the face and the library before
  // bytes is destroyed. A failed load leaves face null.
  explicit FreeTypeFace(const char* name) : bytes(FontBytes(name)) {
    FT_Init_FreeType(&lib);
    FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
  }
  ~FreeTypeFace() {
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;

  std::vector<uint8_t> bytes;
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
};

// The font's design values, read with FreeType directly and unscaled.
struct Design {
  double unitsPerEm, ascender, descender, advanceM;
  FT_BBox boxH;  // outline box of 'H'
};

Design ReadDesign() {
  const FreeTypeFace ft(kMono);
  FT_Face face = ft.face;
  Design d{double(face->units_per_EM), double(face->ascender), double(face->descender), 0, {}};
  // FT_LOAD_NO_SCALE keeps the advance and the outline in font units. FreeType's descender is
  // negative, which the metrics test negates.
  FT_Load_Char(face, 'M', FT_LOAD_NO_SCALE);
  d.advanceM = double(face->glyph->advance.x);
  FT_Load_Char(face, 'H', FT_LOAD_NO_SCALE);
  FT_Outline_Get_CBox(&face->glyph->outline, &d.boxH);
  return d;
}

struct Box {
  int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  // With no ink, minX stays at INT_MAX, above maxX at INT_MIN.
  bool empty() const { return minX > maxX; }
};

Box InkBox(const image::RGBA& img, image::Pixel background) {
  Box b;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x)
      if (img.At(x, y) != background) {
        b.minX = std::min(b.minX, x), b.maxX = std::max(b.maxX, x);
        b.minY = std::min(b.minY, y), b.maxY = std::max(b.maxY, y);
      }
  return b;
}

// Last row of each run of rows that hold ink.
std::vector<int> InkRunBottoms(const image::RGBA& img, image::Pixel background) {
  std::vector<int> bottoms;
  bool inRun = false;
  // y runs one past the last row, where the inner loop is skipped, so a run that reaches the
  // bottom row is still closed.
  for (int y = 0; y <= img.Height(); ++y) {
    bool ink = false;
    for (int x = 0; y < img.Height() && x < img.Width() && !ink; ++x) ink = img.At(x, y) != background;
    if (inRun && !ink) bottoms.push_back(y - 1);
    inRun = ink;
  }
  return bottoms;
}

constexpr image::Pixel kBlack{0, 0, 0, 255};
constexpr math32::Color4 kOpaqueBlack{0, 0, 0, 1};
constexpr math32::Color4 kWhite{1, 1, 1, 1};

// The demo's two settings, and the defaults.
struct Setting {
  const char* label;
  double points, scaleX, scaleY;
  double pixelsPerEm;
  int lineHeight, firstBaseline;  // pixels
};
// At the default 72 DPI a point is one pixel, so pixels per em equal the points. The scaled row
// gives 32 × sqrt(3), about 55.4.
const Setting kSettings[] = {
    {"12 pt", 12, 0, 0, 12, 12, 10},
    {"50 pt", 50, 0, 0, 50, 50, 40},
    {"32 pt scaled (1, 3)", 32, 1, 3, 32 * std::sqrt(3.0), 56, 44},
};

Font FontAt(const Setting& s) {
  Font f = MustFont();
  f.SetPointSize(s.points);
  f.SetScaleXY(s.scaleX, s.scaleY);
  return f;
}

TEST(Font, MetricsFollowTheUnscaledDesignValues) {
  const Design d = ReadDesign();
  for (const Setting& s : kSettings) {
    Font f = FontAt(s);
    const FontMetrics m = f.Metrics();
    // The tolerance allows one unit of 1/64 pixel.
    const double scale = s.pixelsPerEm * 64 / d.unitsPerEm;  // 1/64 pixel per font unit
    EXPECT_NEAR(m.Ascent, d.ascender * scale, 1.0) << s.label;
    EXPECT_NEAR(m.Descent, -d.descender * scale, 1.0) << s.label;
    EXPECT_EQ(m.LineHeight, s.lineHeight) << s.label;
    EXPECT_EQ((m.Ascent + 32) >> 6, s.firstBaseline) << s.label;

    // Ten advances keep their fractions: no per-glyph rounding to pixels.
    const double tenAdvances = 10 * d.advanceM * scale / 64;
    // At 12 pt the advance is 7.2 pixels, so ten advances give 72. Rounding each advance to 7
    // would give 70, outside the tolerance.
    EXPECT_NEAR(f.MeasureText("MMMMMMMMMM").Width, std::ceil(tenAdvances), 1.0) << s.label;
  }
}

TEST(Font, ScaleEnlargesUniformlyThroughTheResolution) {
  struct Case {
    double scaleX, scaleY, dpi;  // the scale and the resolution it stands for
  };
  // A zero in either scale leaves 72 DPI; (2, 2) doubles it to 144, since sqrt(4) is 2.
  const Case cases[] = {{1, 3, 72 * std::sqrt(3.0)}, {1, 1, 72}, {0, 5, 72}, {4, 0, 72}, {2, 2, 144}};
  for (const Case& c : cases) {
    Font scaled = MustFont();
    scaled.SetPointSize(32);
    scaled.SetScaleXY(c.scaleX, c.scaleY);
    Font plain = MustFont();
    plain.SetAttributes({32, c.dpi, 1, 0});
    EXPECT_EQ(scaled.Metrics().Ascent, plain.Metrics().Ascent) << c.scaleX << "," << c.scaleY;

    Canvas a = NewCanvas(200, 100, kOpaqueBlack), b = NewCanvas(200, 100, kOpaqueBlack);
    scaled.SetFgColor(kWhite);
    plain.SetFgColor(kWhite);
    a.DrawText(3, 2, "Hg", scaled);
    b.DrawText(3, 2, "Hg", plain);
    // Equal pixels show that the scaled font rasterises exactly like the plain one at the matching
    // resolution, not only that the metrics agree.
    EXPECT_TRUE(std::equal(a.RGBA.Pix().begin(), a.RGBA.Pix().end(), b.RGBA.Pix().begin()))
        << c.scaleX << "," << c.scaleY;
  }
}

TEST(Font, FaceIsRebuiltOnlyWhenSizeOrScaleChanged) {
  Font f = MustFont();
  EXPECT_EQ(f.FaceBuilds(), 1);  // built at once
  image::RGBA img(64, 64);

  f.SetPointSize(50);
  f.SetPointSize(50);
  EXPECT_EQ(f.FaceBuilds(), 1);  // only marked
  // Drawing calls Metrics, which applies the pending size even though spaces leave no ink.
  f.DrawTextOnImage("   ", 0, 0, img);  // spaces draw nothing but rebuild
  EXPECT_EQ(f.FaceBuilds(), 2);
  EXPECT_TRUE(InkBox(img, image::Pixel{}).empty());
  f.DrawTextOnImage("A", 0, 0, img);
  EXPECT_EQ(f.FaceBuilds(), 2);

  f.SetFgColor(kWhite);
  // Colour setters never mark the face, and (0, 0) is the initial scale, so none of these calls
  // causes a build.
  f.SetColor({1, 0, 0, 1});
  f.SetScaleXY(0, 0);  // unchanged
  f.DrawTextOnImage("A", 0, 0, img);
  EXPECT_EQ(f.FaceBuilds(), 2);

  f.SetScaleXY(1, 3);
  f.SetScaleXY(1, 3);
  f.DrawTextOnImage("A", 0, 0, img);
  EXPECT_EQ(f.FaceBuilds(), 3);
}

// The ink of 'H' lies where the font's outline box, placed at the pen and
// the first baseline, says (one pixel of slack for anti-aliased edges).
TEST(Font, GlyphInkSitsOnTheBaselineAtThePen) {
  const Design d = ReadDesign();
  struct Case {
    int x, y;
  };
  // A negative x can push the left edge of 'H' off the canvas, which is why minX is clamped at 0
  // below.
  const Case cases[] = {{0, 0}, {20, 20}, {7, 3}, {-10, 5}};
  const Setting& s = kSettings[1];
  for (const Case& c : cases) {
    Font f = FontAt(s);
    f.SetFgColor(kWhite);
    Canvas canvas = NewCanvas(120, 100, kOpaqueBlack);
    canvas.DrawText(c.x, c.y, "H", f);
    const Box ink = InkBox(canvas.RGBA, kBlack);
    ASSERT_FALSE(ink.empty());

    const double px = s.pixelsPerEm / d.unitsPerEm;
    const int baseline = c.y + s.firstBaseline;
    EXPECT_NEAR(ink.minX, std::max(0.0, c.x + std::floor(d.boxH.xMin * px)), 1) << c.x << "," << c.y;
    // ceil gives the first column past the outline, so the last inked column is one less.
    EXPECT_NEAR(ink.maxX, c.x + std::ceil(d.boxH.xMax * px) - 1, 1) << c.x << "," << c.y;
    EXPECT_NEAR(ink.minY, baseline - std::ceil(d.boxH.yMax * px), 1) << c.x << "," << c.y;
    // The baseline row itself stays blank, and the ink ends on the row above it.
    EXPECT_EQ(ink.maxY, baseline - 1) << c.x << "," << c.y;  // 'H' stands on the baseline
  }
}

// Pen positions keep their 1/64-pixel fraction: the k-th of a row of dots
// is centred k advances (7.2 pixels at 12 pt) from the first, not at whole
// pixels.
TEST(Font, GlyphsArePlacedAtSubPixelPenPositions) {
  const Design d = ReadDesign();
  // The advance in font units is scaled to 12 pixels per em and rounded to 1/64 pixel, the unit
  // Face reports advances in.
  const double exactAdvance = std::round(d.advanceM * 12 * 64 / d.unitsPerEm) / 64;  // '.' is as wide as 'M'
  Font f = MustFont();
  f.SetFgColor(kWhite);
  Canvas canvas = NewCanvas(100, 16, kOpaqueBlack);
  const int dots = 10;
  canvas.DrawText(2, 0, std::string(dots, '.'), f);
  std::vector<double> weight(dots), moment(dots);
  // The measured width is used only to split the columns into one bin per dot.
  const double advance = f.MeasureText(std::string(dots, '.')).Width / double(dots);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 100; ++x) {
      const int k = int((x - 2) / advance);
      if (k < 0 || k >= dots) continue;
      weight[k] += canvas.RGBA.At(x, y).R;
      // Each column's red is weighted at its centre, x + 0.5, so moment divided by weight is the
      // dot's horizontal centroid.
      moment[k] += canvas.RGBA.At(x, y).R * (x + 0.5);
    }
  for (int k = 1; k < dots; ++k) {
    ASSERT_GT(weight[k], 0);
    // If pens were rounded to whole pixels, the tenth dot would be 1.8 pixels off, far outside
    // 0.1.
    EXPECT_NEAR(moment[k] / weight[k] - moment[0] / weight[0], k * exactAdvance, 0.1) << "dot " << k;
  }
}

// A pair's kerning moves the second glyph: Cyrillic "УА", kerned in the
// sans-serif font's table, is narrower than "У" and "А" side by side.
TEST(Font, KerningMovesThePen) {
  const char left[] = "\xD0\xA3", right[] = "\xD0\x90";  // U+0423, U+0410
  FT_Vector kern{};
  {
    const FreeTypeFace ft(kKerned);
    ASSERT_NE(ft.face, nullptr);
    FT_Set_Pixel_Sizes(ft.face, 0, 50);
    // Unfitted kerning is the scaled value in 1/64 pixel, not rounded to whole pixels. It is taken
    // at 50 pixels per em, which is what 50 pt gives at 72 DPI.
    FT_Get_Kerning(ft.face, FT_Get_Char_Index(ft.face, 0x423), FT_Get_Char_Index(ft.face, 0x410),
                   FT_KERNING_UNFITTED, &kern);
  }
  // Makes sure the pair really is kerned by more than a pixel before any widths are compared.
  ASSERT_LT(kern.x, -64);  // more than a pixel

  Font f = MustFont(kKerned);
  f.SetPointSize(50);
  const double apart = f.MeasureText(left).Width + f.MeasureText(right).Width;
  // Each of the three widths is rounded up to whole pixels, hence the slack of 2.
  EXPECT_NEAR(f.MeasureText(std::string(left) + right).Width, apart + kern.x / 64.0, 2);
}

TEST(Font, LinesAdvanceByTheLineHeight) {
  struct Case {
    double lineSpacing;
    std::vector<int> baselineOffsets;  // from the first, h = 50
    int measuredHeight;
  };
  // h is 50 at 50 pt. The gap is (spacing − 1) × 50, so 1.5 gives 25 and 2 gives 50, and it is
  // added only after the third line. Each measured height is the last offset plus one line height.
  const Case cases[] = {
      {1, {0, 50, 100, 150}, 200},
      // The gap of a spacing above 1 starts after the third line.
      {1.5, {0, 50, 100, 175}, 225},
      {2, {0, 50, 100, 200}, 250},
  };
  for (const Case& c : cases) {
    Font f = MustFont();
    f.SetAttributes({50, 72, c.lineSpacing, 0});
    f.SetFgColor(kWhite);
    Canvas canvas = NewCanvas(60, 300, kOpaqueBlack);
    canvas.DrawText(0, 0, "H\nH\nH\nH", f);
    std::vector<int> want;
    // 40 is the first baseline at 50 pt, and each 'H' ends one row above its baseline.
    for (int off : c.baselineOffsets) want.push_back(40 + off - 1);
    EXPECT_EQ(InkRunBottoms(canvas.RGBA, kBlack), want) << c.lineSpacing;
    EXPECT_EQ(f.MeasureText("H\nH\nH\nH").Height, c.measuredHeight) << c.lineSpacing;
  }
}

TEST(Font, LineSplitting) {
  Font f = FontAt(kSettings[1]);  // every glyph advances 30 pixels exactly
  struct Case {
    const char* text;
    int width, height;
  };
  // Empty text still lays out one line of one line height. A trailing newline adds an empty line.
  // '\r' counts as one more glyph of 30 pixels.
  const Case cases[] = {
      {"", 0, 50},
      {"\n", 0, 100},
      {"MM\n", 60, 100},
      {"M\nMMM\nM", 90, 150},
      {"M\r", 60, 50},  // only "\n" breaks a line
  };
  for (const Case& c : cases) {
    const TextExtent e = f.MeasureText(c.text);
    EXPECT_EQ(e.Width, c.width) << c.text;
    EXPECT_EQ(e.Height, c.height) << c.text;
  }
}

TEST(Font, ColoursConvertAndCompositeOverTheBackground) {
  Font f = MustFont();
  EXPECT_EQ(f.FgColor(), (image::Pixel{0, 0, 0, 255}));
  EXPECT_EQ(f.BgColor(), (image::Pixel{0, 0, 0, 0}));
  f.SetColor({1, 1, 1, 0.5f});
  EXPECT_EQ(f.FgColor(), (image::Pixel{255, 255, 255, 127}));
  EXPECT_EQ(f.BgColor(), (image::Pixel{255, 255, 255, 0}));
  f.SetBgColor({0.2f, 2, -1, NAN});
  // 0.2 × 255 truncates to 51; 2 clamps to 255; −1 and NaN both give 0.
  EXPECT_EQ(f.BgColor(), (image::Pixel{51, 255, 0, 0}));

  struct Case {
    const char* label;
    math32::Color4 background, foreground;
    image::Pixel fullCoverage;  // the brightest result of a fully covered pixel
  };
  // Under source-over, half white over opaque black gives grey 127 with full alpha. Over a
  // transparent background the foreground comes through unchanged.
  const Case cases[] = {
      {"white on black", kOpaqueBlack, kWhite, {255, 255, 255, 255}},
      {"half white on black", kOpaqueBlack, {1, 1, 1, 0.5f}, {127, 127, 127, 255}},
      {"red on blue", {0, 0, 1, 1}, {1, 0, 0, 1}, {255, 0, 0, 255}},
      {"white on nothing", {0, 0, 0, 0}, {1, 1, 1, 0.5f}, {255, 255, 255, 127}},
  };
  for (const Case& c : cases) {
    f.SetPointSize(50);
    f.SetFgColor(c.foreground);
    Canvas canvas = NewCanvas(60, 60, c.background);
    canvas.DrawText(0, 0, "M", f);
    image::Pixel brightest = canvas.BgColor();
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) {
        const image::Pixel p = canvas.RGBA.At(x, y);
        // Brightness is judged by R + G + A, starting from the background's value.
        if (p.R + p.G + p.A > brightest.R + brightest.G + brightest.A) brightest = p;
        if (c.background.B == 1) {
          // Over opaque blue, a red foreground trades blue for red, so R + B stays 255 unless a
          // channel wrapped past 255.
          EXPECT_EQ(p.R + p.B, 255) << c.label;  // a mix, never a wrap
        }
      }
    EXPECT_EQ(brightest, c.fullCoverage) << c.label;
  }
}

// Drawing on a small canvas gives exactly the matching window of the same
// drawing on a larger one: whatever falls outside is dropped, nothing more.
TEST(Font, DrawingIsClippedToTheCanvas) {
  struct Case {
    int x, y, width, height;
  };
  // The cases shift the text partly off each edge, far off to the left, and onto a single-pixel
  // canvas.
  const Case cases[] = {{-30, 0, 64, 64}, {10, -45, 64, 64}, {50, 10, 64, 64}, {0, 40, 64, 64},
                        {-5, -20, 1, 1},  {-70, 0, 64, 64}};
  const int margin = 100;
  Font f = FontAt(kSettings[2]);
  f.SetFgColor({0.9f, 0.6f, 0.3f, 1});
  for (const Case& c : cases) {
    Canvas small = NewCanvas(c.width, c.height, kOpaqueBlack);
    Canvas large = NewCanvas(c.width + 2 * margin, c.height + 2 * margin, kOpaqueBlack);
    small.DrawText(c.x, c.y, "Wg\nq", f);
    // The large canvas gets the same drawing shifted by the margin, so the small canvas must equal
    // its window starting at (margin, margin).
    large.DrawText(c.x + margin, c.y + margin, "Wg\nq", f);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(small.RGBA.At(x, y), large.RGBA.At(x + margin, y + margin)) << c.x << "," << c.y << " at " << x << "," << y;
  }
  Canvas canvas = NewCanvas(16, 16, kOpaqueBlack);
  // Extreme start coordinates pass through 64-bit pen arithmetic and clamping, and must leave
  // nothing on the 16 × 16 canvas.
  for (int v : {INT_MIN, INT_MAX}) {
    canvas.DrawText(v, 0, "far away", f);
    canvas.DrawText(0, v, "far away", f);
  }
  EXPECT_TRUE(InkBox(canvas.RGBA, kBlack).empty());
}

TEST(Canvas, FilledWithTheBackground) {
  struct Case {
    int width, height;
    math32::Color4 colour;
    int wantWidth, wantHeight;
    image::Pixel want;
  };
  // A negative width is taken by its magnitude; 0.25 × 255 truncates to 63.
  const Case cases[] = {
      {256, 64, kOpaqueBlack, 256, 64, {0, 0, 0, 255}},
      {3, 2, {1, 0.5f, 0, 0.25f}, 3, 2, {255, 127, 0, 63}},
      {-4, 2, kWhite, 4, 2, {255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    const Canvas canvas = NewCanvas(c.width, c.height, c.colour);
    EXPECT_EQ(canvas.RGBA.Width(), c.wantWidth);
    EXPECT_EQ(canvas.RGBA.Height(), c.wantHeight);
    EXPECT_EQ(canvas.BgColor(), c.want);
    for (int y = 0; y < c.wantHeight; ++y)
      for (int x = 0; x < c.wantWidth; ++x) ASSERT_EQ(canvas.RGBA.At(x, y), c.want);
  }
}

TEST(NewFont, BadBytesAreAnError) {
  const std::vector<uint8_t> font = FontBytes();
  ASSERT_GT(font.size(), 1000u);
  struct Case {
    const char* label;
    std::vector<uint8_t> bytes;
  };
  // An empty buffer, repeated junk bytes and a font cut after 12 bytes must each be refused with a
  // message starting "text: ".
  const Case cases[] = {
      {"empty", {}},
      {"junk", std::vector<uint8_t>(64, 0x5a)},
      {"header only", std::vector<uint8_t>(font.begin(), font.begin() + 12)},
  };
  for (const Case& c : cases) {
    auto f = NewFontFromData(c.bytes);
    ASSERT_FALSE(f.ok()) << c.label;
    EXPECT_EQ(f.error().message.rfind("text: ", 0), 0u) << f.error().message;
  }
  EXPECT_FALSE(NewFont("/nonexistent/font.ttf").ok());
}

// Whatever FreeType makes of a damaged font, using it must be safe.
TEST(NewFont, DamagedFontsAreSafeToUse) {
  const std::vector<uint8_t> font = FontBytes();
  // About 37 evenly spaced lengths are tried; odd ones drop 16 bytes from the middle instead of
  // the tail. Fonts that still parse are sized, drawn and measured, and the test passes if none of
  // this crashes.
  for (size_t cut = 0; cut < font.size(); cut += font.size() / 37) {
    std::vector<uint8_t> bytes(font.begin(), font.begin() + cut);
    if (cut % 2) bytes.insert(bytes.end(), font.begin() + cut + 16, font.end());  // a hole instead of a cut
    auto f = NewFontFromData(bytes);
    if (!f.ok()) continue;
    Canvas canvas = NewCanvas(32, 32, kOpaqueBlack);
    f->SetPointSize(20);
    canvas.DrawText(0, 0, "Ag\n\xE2\x82\xAC", *f);
    (void)f->MeasureText("Ag");
  }
}

TEST(NewFont, ReadsAFile) {
  const std::vector<uint8_t> font = FontBytes();
  const std::string path = ::testing::TempDir() + "text_test_font.ttf";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(font.data()), std::streamsize(font.size()));
  auto f = NewFont(path);
  // The file is removed before the assertions so that a failure does not leave it behind.
  std::remove(path.c_str());
  ASSERT_TRUE(f.ok()) << f.error().message;
  EXPECT_EQ(f->Metrics().LineHeight, kSettings[0].lineHeight);
  // A font read from the file must measure the same as one parsed from memory.
  EXPECT_EQ(f->MeasureText("MM").Width, MustFont().MeasureText("MM").Width);
}

TEST(NewEmbedFont, ReadsTheStore) {
  const std::vector<uint8_t> font = FontBytes();
  // The store holds a single file, under the name that is then requested.
  const embed::Store store({{"data/font/font.ttf", font}});
  auto f = NewEmbedFont("data/font/font.ttf", store);
  ASSERT_TRUE(f.ok()) << f.error().message;
  EXPECT_EQ(f->Metrics().LineHeight, kSettings[0].lineHeight);  // the defaults: 12 pt, 72 DPI

  auto missing = NewEmbedFont("data/font/none.ttf", store);
  ASSERT_FALSE(missing.ok());
  // The store's own error is passed through unchanged.
  EXPECT_EQ(missing.error().message, store.ReadFile("data/font/none.ttf").error().message);
}

}  // namespace
}  // namespace text
