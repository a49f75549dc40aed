// The committed images, sprite sheet, skybox and font against what the demo
// relies on: formats the engine's decoders accept, sizes the scene is built
// for, the regions, alpha rules and metrics its shaders and canvases assume,
// and the font's licence.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include "demo_data.h"
#include "text/font.h"

namespace {

// Root directory of the committed data; every path given to readFile is relative to it.
const std::string kData = ORVALIS_DATA_DIR;

// Opening at the end (ios::ate) makes tellg return the file size, so the buffer is sized in one
// step before seeking back and reading it whole. A file that cannot be opened throws, which fails
// the calling test with the file's name.
std::vector<uint8_t> readFile(const std::string& name) {
    std::ifstream in(kData + "/" + name, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("missing " + name);
    std::vector<uint8_t> bytes(size_t(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

// Big-endian 32-bit read, the byte order PNG uses for its chunk fields: bytes 00 00 08 00 give
// 2048.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Decoded image with 4 bytes per texel and rows from top to bottom; at() does no bounds check, so
// callers keep x in 0..width-1 and y in 0..height-1.
struct Rgba {
    int width = 0, height = 0;
    std::vector<uint8_t> px;
    const uint8_t* at(int x, int y) const { return &px[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    uint8_t alpha(int x, int y) const { return at(x, y)[3]; }
};

// Uses libpng's simplified API. The header pass fills in width and height; setting PNG_FORMAT_RGBA
// then makes finish_read convert any source format to 8-bit RGBA, so PNG_IMAGE_SIZE is width ×
// height × 4. A failure at either stage throws with libpng's message.
Rgba decodePng(const std::string& name) {
    std::vector<uint8_t> bytes = readFile(name);
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size()))
        throw std::runtime_error(name + ": " + img.message);
    img.format = PNG_FORMAT_RGBA;
    Rgba out;
    out.width = int(img.width);
    out.height = int(img.height);
    out.px.resize(PNG_IMAGE_SIZE(img));
    // A row stride of 0 asks for tightly packed rows, which is the layout Rgba::at indexes.
    if (!png_image_finish_read(&img, nullptr, out.px.data(), 0, nullptr))
        throw std::runtime_error(name + ": " + img.message);
    return out;
}

// Decoded JPEG with 3 bytes per texel; components holds the count the file declares, not the count
// of the output.
struct Rgb {
    int width = 0, height = 0, components = 0;
    std::vector<uint8_t> px;
    // Integer luma that weights red, green and blue 2:5:1 out of 8: white (255, 255, 255) gives
    // 2040/8 = 255, and pure green gives 1275/8 = 159.
    int lum(int x, int y) const {
        const uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return (p[0] * 2 + p[1] * 5 + p[2]) / 8;
    }
};

// libjpeg's error manager followed by a jump target. Because mgr is the first member, the err
// pointer libjpeg hands back can be cast to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

Rgb decodeJpeg(const std::string& name) {
    std::vector<uint8_t> bytes = readFile(name);
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    // libjpeg's default error_exit ends the process; jumping back instead turns an undecodable
    // file into an exception.
    err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
    Rgb out;
    // setjmp returns non-zero when error_exit jumps here, and the decompressor is destroyed before
    // throwing.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        throw std::runtime_error("libjpeg cannot decode " + name);
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), (unsigned long)bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    // Requesting RGB output makes every row exactly width × 3 bytes, which is what the buffer size
    // and lum() assume.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out.width = int(cinfo.output_width);
    out.height = int(cinfo.output_height);
    out.components = cinfo.num_components;
    out.px.resize(size_t(out.width) * size_t(out.height) * 3);
    // Reads one scanline at a time straight into its row of out.px; output_scanline advances after
    // each call, so it always indexes the next row.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &out.px[size_t(cinfo.output_scanline) * size_t(out.width) * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// ---------------------------------------------------------------- PNG files

TEST(DataImages, PngFilesAreEightBitRgbaOfTheSizesTheSceneUses) {
    struct Case {
        const char* name;
        uint32_t width, height;
    };
    const Case cases[] = {
        {"anim/elec.png", 8940, 2100},      {"images/bloom.png", 256, 63},
        {"images/planet.png", 2048, 4098},  {"images/rocks.png", 2048, 512},
        {"images/scrolltexbg.png", 1024, 512},
    };
    // The first chunk after the fixed 8-byte signature must be IHDR. Its 13 data bytes hold width
    // (bytes 16..19), height (20..23), bit depth (24), colour type (25) and interlace method (28).
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> b = readFile(c.name);
        // Signature 8 + chunk length 4 + type 4 + IHDR data 13 + CRC 4 makes 33 bytes, so any
        // smaller file cannot hold the fields read below.
        ASSERT_GT(b.size(), 33u);
        EXPECT_TRUE(std::equal(signature, signature + 8, b.begin()));
        EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 16), "IHDR");
        EXPECT_EQ(be32(&b[16]), c.width);
        EXPECT_EQ(be32(&b[20]), c.height);
        EXPECT_EQ(b[24], 8) << "bit depth";
        EXPECT_EQ(b[25], 6) << "colour type (RGBA)";
        // Interlace method 0 means the rows are stored in order, without Adam7 passes.
        EXPECT_EQ(b[28], 0) << "interlace";
    }
}

// ------------------------------------------------------------------ skybox

const char* const kFaceNames[6] = {"px", "nx", "py", "ny", "pz", "nz"};
// Every skybox face is a square of this many texels; the seam and star tests also use it as the
// texel grid for hitTexel.
constexpr int kFaceSize = 1024;

// Face f's file, for f in 0..5, in the order +X, −X, +Y, −Y, +Z, −Z, which matches both kFaceNames
// and kBox.
std::string faceFile(int f) { return std::string("skybox/dark-s_") + kFaceNames[f] + ".jpg"; }

struct Frame {
    // marker stays −1 when no frame header is found, and the SOF1 check then reports it.
    int marker = -1, precision = 0, width = 0, height = 0, components = 0;
};

// The frame header: the first start-of-frame marker before the scan.
Frame readFrame(const std::vector<uint8_t>& b) {
    Frame fr;
    // The file must start with the SOI marker FF D8; otherwise an empty Frame is returned.
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return fr;
    // Walks the marker segments. Each is FF, a marker byte and a big-endian length that counts
    // itself but not the two marker bytes, hence i += 2 + len. The bound i + 9 < size keeps every
    // byte of a frame header readable; a stray non-FF byte or the start of scan (DA) ends the
    // walk.
    for (size_t i = 2; i + 9 < b.size();) {
        if (b[i] != 0xFF) break;
        int m = b[i + 1];
        if (m == 0xDA) break;
        size_t len = size_t(b[i + 2]) << 8 | b[i + 3];
        // C0–CF are start-of-frame markers except C4 (Huffman tables), C8 (reserved) and CC
        // (arithmetic conditioning). After the length, the frame header holds precision, height,
        // width and component count.
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            fr.marker = m;
            fr.precision = b[i + 4];
            fr.height = b[i + 5] << 8 | b[i + 6];
            fr.width = b[i + 7] << 8 | b[i + 8];
            fr.components = b[i + 9];
            return fr;
        }
        i += 2 + len;
    }
    return fr;
}

TEST(DataSkybox, FacesAreExtendedSequentialFramesThatLibjpegDecodes) {
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(faceFile(f));
        Frame fr = readFrame(readFile(faceFile(f)));
        EXPECT_EQ(fr.marker, 0xC1) << "SOF1";
        EXPECT_EQ(fr.precision, 8);
        EXPECT_EQ(fr.width, kFaceSize);
        EXPECT_EQ(fr.height, kFaceSize);
        EXPECT_EQ(fr.components, 3);
        // The header check alone does not show that libjpeg accepts the file, so each face is also
        // fully decoded.
        Rgb img = decodeJpeg(faceFile(f));
        EXPECT_EQ(img.width, kFaceSize);
        EXPECT_EQ(img.height, kFaceSize);
        EXPECT_EQ(img.components, 3);
    }
}

// Where the skybox shows each texel: the engine's unit box puts face k's
// texture coordinate u along axis uAxis (sign uDir) and image rows (after the
// standard shader's t flip, row 0 at the top) along vAxis (sign vDir).
struct BoxFace {
    // wAxis and wSign give the axis the face is perpendicular to and the side of the box it lies
    // on. uDir and vDir are ±1, so dividing by them in hitTexel undoes the multiplication in
    // boxPoint.
    int uAxis, uDir, vAxis, vDir, wAxis, wSign;
};
const BoxFace kBox[6] = {
    {2, -1, 1, -1, 0, +1},  // +X
    {2, +1, 1, -1, 0, -1},  // -X
    {0, +1, 2, +1, 1, +1},  // +Y
    {0, +1, 2, -1, 1, -1},  // -Y
    {0, +1, 1, -1, 2, +1},  // +Z
    {0, -1, 1, -1, 2, -1},  // -Z
};

using P3 = std::array<double, 3>;

// Point on the unit box for image position (s, r) of face f, both in 0..1.
P3 boxPoint(int f, double s, double r) {
    const BoxFace& b = kBox[f];
    P3 p{};
    // Centres the 0..1 coordinates on the face. On +X, uDir is −1, so s = 0 gives z = +0.5 and s =
    // 1 gives z = −0.5, while the face plane itself sits at x = +0.5.
    p[size_t(b.uAxis)] = b.uDir * (s - 0.5);
    p[size_t(b.vAxis)] = b.vDir * (r - 0.5);
    p[size_t(b.wAxis)] = b.wSign * 0.5;
    return p;
}

// The face and texel that a direction from the centre hits.
void hitTexel(P3 d, int& face, int& x, int& y) {
    // The dominant axis of the direction picks the face; on an exact tie the lower axis wins
    // because the comparison is strict.
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (std::fabs(d[size_t(a)]) > std::fabs(d[size_t(axis)])) axis = a;
    int sign = d[size_t(axis)] > 0 ? 1 : -1;
    // Each of the six axis/sign pairs appears exactly once in kBox, so this loop always stops
    // before reaching 6.
    for (face = 0; face < 6; ++face)
        if (kBox[face].wAxis == axis && kBox[face].wSign == sign) break;
    const BoxFace& b = kBox[face];
    // Scaling by k projects the direction onto the box surface, and the next line then inverts
    // boxPoint. Example: d = (0.5, 0.1, −0.2) hits +X with k = 1, s = 0.7 and r = 0.4, giving
    // texel (716, 409).
    double k = 0.5 / std::fabs(d[size_t(axis)]);
    double s = d[size_t(b.uAxis)] * k / b.uDir + 0.5, r = d[size_t(b.vAxis)] * k / b.vDir + 0.5;
    // Clamping keeps a point on the far edge, where s or r is exactly 1, on the last texel.
    x = std::clamp(int(s * kFaceSize), 0, kFaceSize - 1);
    y = std::clamp(int(r * kFaceSize), 0, kFaceSize - 1);
}

TEST(DataSkybox, AdjacentFacesMeetWithoutSeams) {
    std::vector<Rgb> faces;
    for (int f = 0; f < 6; ++f) faces.push_back(decodeJpeg(faceFile(f)));
    // For every border texel, the texel just across the edge on the
    // neighbouring face, compared with the texel next to it on its own face
    // (the sky's natural change over one texel) and with the texel a wrongly
    // turned neighbour would put there.
    double across = 0, within = 0, turned = 0;
    long n = 0;
    const double t = 1.0 / kFaceSize;
    for (int f = 0; f < 6; ++f) {
        for (int edge = 0; edge < 4; ++edge) {
            double edgeAcross = 0;
            for (int k = 0; k < kFaceSize; ++k) {
                // Edges 0 and 1 are the left and right columns, edges 2 and 3 the top and bottom
                // rows. k runs along the edge, and (ix, iy) is the texel one step inward.
                int x = edge == 0 ? 0 : edge == 1 ? kFaceSize - 1 : k;
                int y = edge == 2 ? 0 : edge == 3 ? kFaceSize - 1 : k;
                int ix = edge == 0 ? 1 : edge == 1 ? kFaceSize - 2 : k;
                int iy = edge == 2 ? 1 : edge == 3 ? kFaceSize - 2 : k;
                // These are texel centres in 0..1: x = 0 gives s = 0.5/1024.
                double s = (x + 0.5) * t, r = (y + 0.5) * t;
                // One texel beyond the edge, in the face's plane.
                double ds = edge == 0 ? -t : edge == 1 ? t : 0, dr = edge == 2 ? -t : edge == 3 ? t : 0;
                int g, gx, gy;
                // Stepping one texel past the edge puts the point outside the face's square, so a
                // neighbouring face's axis dominates and hitTexel lands on that face.
                hitTexel(boxPoint(f, s + ds, r + dr), g, gx, gy);
                EXPECT_NE(g, f);
                // Reflecting the position along the edge (k becomes 1023 − k) gives the texel a
                // wrongly turned neighbour would place against this one. For edge 0 at k = 0, the
                // mirrored point is row 1023.
                int mirrored = kFaceSize - 1 - k;
                int mx = edge <= 1 ? x : mirrored, my = edge <= 1 ? mirrored : y;
                int h, hx, hy;
                hitTexel(boxPoint(f, (mx + 0.5) * t + ds, (my + 0.5) * t + dr), h, hx, hy);
                int here = faces[size_t(f)].lum(x, y);
                double d = std::abs(here - faces[size_t(g)].lum(gx, gy));
                edgeAcross += d;
                across += d;
                within += std::abs(here - faces[size_t(f)].lum(ix, iy));
                turned += std::abs(here - faces[size_t(h)].lum(hx, hy));
                ++n;
            }
            // Each single edge must match to within 3 luma levels on average, so one bad edge
            // cannot hide inside the overall mean.
            EXPECT_LT(edgeAcross / kFaceSize, 3.0) << kFaceNames[f] << " edge " << edge;
        }
    }
    across /= double(n);
    within /= double(n);
    turned /= double(n);
    // The change across a seam may be up to 1.5 times the sky's own change over one texel, plus
    // half a level so that a nearly flat sky still passes.
    EXPECT_LT(across, 1.5 * within + 0.5);
    // The edges carry enough detail for the comparison to mean something.
    EXPECT_GT(turned, 2.0 * across);
}

TEST(DataSkybox, IsADarkSkyWithStarsOfVariedBrightness) {
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(faceFile(f));
        Rgb img = decodeJpeg(faceFile(f));
        double sum = 0;
        int faint = 0, bright = 0;
        // Border rows and columns are skipped so that every texel tested has four neighbours.
        for (int y = 1; y < kFaceSize - 1; ++y)
            for (int x = 1; x < kFaceSize - 1; ++x) {
                int v = img.lum(x, y);
                sum += v;
                // The test is strict against the texels to the left and above but not to the right
                // and below, so a flat run of equal values counts once, at its first texel.
                bool peak = v > img.lum(x - 1, y) && v >= img.lum(x + 1, y) && v > img.lum(x, y - 1) &&
                            v >= img.lum(x, y + 1);
                if (!peak) continue;
                // Faint peaks (luma 40–119) and bright peaks (200 and above) are counted
                // separately; peaks in between count towards neither.
                if (v >= 40 && v < 120) ++faint;
                if (v >= 200) ++bright;
            }
        EXPECT_LT(sum / (double(kFaceSize) * kFaceSize), 20.0) << "mean level";
        EXPECT_GT(faint, 200);
        EXPECT_GT(bright, 20);
    }
}

// ------------------------------------------------------------ sprite sheet

TEST(DataSpriteSheet, EveryTileHoldsAnArcWithClearMarginsAndGlowColouredTransparency) {
    // The sheet is a 15 × 25 grid of 596 × 84 tiles, 375 in all, numbered row by row: tile 16
    // starts at (596, 84).
    constexpr int kCols = 15, kRows = 25, kW = 596, kH = 84;
    Rgba sheet = decodePng("anim/elec.png");
    ASSERT_EQ(sheet.width, kCols * kW);
    ASSERT_EQ(sheet.height, kRows * kH);
    std::vector<uint8_t> previous;
    for (int tile = 0; tile < kCols * kRows; ++tile) {
        SCOPED_TRACE("tile " + std::to_string(tile));
        const int ox = (tile % kCols) * kW, oy = (tile / kCols) * kH;
        int maxAlpha = 0, edgeAlpha = 0, inkAtLeft = 0, inkAtRight = 0;
        bool blackTransparent = false;
        std::vector<uint8_t> alphas;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint8_t* p = sheet.at(ox + x, oy + y);
                alphas.push_back(p[3]);
                maxAlpha = std::max<int>(maxAlpha, p[3]);
                if (y == 0 || y == kH - 1) edgeAlpha = std::max<int>(edgeAlpha, p[3]);
                // Any fully transparent texel whose colour channels sum to less than 128 fails the
                // tile.
                if (p[3] == 0 && p[0] + p[1] + p[2] < 128) blackTransparent = true;
                // The left and right tenths are each kW / 10 = 59 columns wide; a texel counts as
                // ink when its alpha is above 128.
                if (p[3] > 128 && x < kW / 10) ++inkAtLeft;
                if (p[3] > 128 && x >= kW - kW / 10) ++inkAtRight;
            }
        EXPECT_GE(maxAlpha, 240) << "a bright core";
        EXPECT_GT(inkAtLeft, 0) << "the arc reaches the left end";
        EXPECT_GT(inkAtRight, 0) << "the arc reaches the right end";
        EXPECT_EQ(edgeAlpha, 0) << "top and bottom rows transparent";
        EXPECT_FALSE(blackTransparent) << "transparent texels carry the glow's colour";
        // The first tile is compared with an empty vector and always passes; each later tile must
        // differ from the one before it in at least one alpha value.
        EXPECT_NE(alphas, previous) << "the arc moves from tile to tile";
        previous = std::move(alphas);
    }
}

// ------------------------------------------------------------ other images

TEST(DataImages, BloomIsASoftLineSymmetricAboutItsMiddleRow) {
    Rgba img = decodePng("images/bloom.png");
    const int mid = img.height / 2;
    // An odd height gives the middle row equal numbers of rows above and below it: 63 = 2 × 31 +
    // 1.
    ASSERT_EQ(img.height, 2 * mid + 1);
    // Row y must match row height − 1 − y in all four channels, texel for texel.
    for (int y = 0; y < mid; ++y)
        for (int x = 0; x < img.width; ++x)
            ASSERT_TRUE(std::equal(img.at(x, y), img.at(x, y) + 4, img.at(x, img.height - 1 - y)))
                << "row " << y << " column " << x;
    const int cx = img.width / 2;
    // Along the centre column, alpha never falls from the top row down to the middle row.
    for (int y = 1; y <= mid; ++y) EXPECT_GE(img.alpha(cx, y), img.alpha(cx, y - 1)) << "row " << y;
    EXPECT_GE(img.alpha(cx, mid), 150);
    EXPECT_LE(img.alpha(cx, 0), 2);
    EXPECT_LT(img.alpha(0, mid), img.alpha(cx, mid)) << "the ends fade";
}

TEST(DataImages, PlanetShowsACurvedLimbNearTheTopAndADimSurfaceBehindTheTriangle) {
    Rgba img = decodePng("images/planet.png");
    // Returns the row of the first fully opaque texel in column x, or the image height if the
    // column has none.
    auto limb = [&](int x) {
        int y = 0;
        while (y < img.height && img.alpha(x, y) < 255) ++y;
        return y;
    };
    for (int x = 0; x < img.width; ++x) ASSERT_EQ(img.alpha(x, 0), 0) << "column " << x;
    // The limb counts as curved when the middle column's edge is more than 50 rows higher than
    // both end columns. With a height of 4098, all three must lie above row 819.
    const int left = limb(0), middle = limb(img.width / 2), right = limb(img.width - 1);
    EXPECT_LT(middle, img.height / 5);
    EXPECT_LT(middle + 50, left);
    EXPECT_LT(middle + 50, right);
    EXPECT_LT(std::max(left, right), img.height / 5);
    // Below the limb the surface is opaque; rows 2500-3600 stand behind the
    // triangle once the planet has risen, so they stay moderately dark.
    double sum = 0;
    long n = 0;
    // Every third row and column, from the lower of the two end limbs downward, must be opaque.
    // Only rows 2500–3600 feed the mean, which uses the same 2:5:1 luma as Rgb::lum but without
    // integer rounding.
    for (int y = std::max(left, right); y < img.height; y += 3)
        for (int x = 0; x < img.width; x += 3) {
            ASSERT_EQ(img.alpha(x, y), 255) << x << ", " << y;
            if (y < 2500 || y > 3600) continue;
            const uint8_t* p = img.at(x, y);
            sum += (p[0] * 2 + p[1] * 5 + p[2]) / 8.0;
            ++n;
        }
    const double mean = sum / double(n);
    EXPECT_GT(mean, 15.0);
    EXPECT_LT(mean, 100.0);
}

TEST(DataImages, RocksAreCutOutOnlyWhereTransparent) {
    Rgba img = decodePng("images/rocks.png");
    // The heartbeat shader drops texels whose colour is below 0.01 and makes
    // the rest opaque once the glow runs.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.at(x, y);
            const int brightest = std::max({p[0], p[1], p[2]});
            // 3/255 is about 0.012, just above the 0.01 cut, so every opaque texel survives.
            // Transparent texels must be pure black so that they fall below the cut.
            if (p[3] == 0)
                ASSERT_EQ(brightest, 0) << x << ", " << y;
            else
                ASSERT_GE(brightest, 3) << x << ", " << y;
        }
}

TEST(DataImages, RocksRiseFromTheBottomAndStayLowBehindTheLandedTriangle) {
    Rgba img = decodePng("images/rocks.png");
    // top[x] is the first non-transparent row of column x, or the height if there is none; the
    // assert inside the loop rejects that case.
    std::vector<int> top(size_t(img.width));
    for (int x = 0; x < img.width; ++x) {
        int y = 0;
        while (y < img.height && img.alpha(x, y) == 0) ++y;
        top[size_t(x)] = y;
        // Everything below the top is fully opaque, so a column has no holes and no partly
        // transparent texels.
        for (int yy = y + 1; yy < img.height; ++yy) ASSERT_EQ(img.alpha(x, yy), 255) << x << ", " << yy;
        ASSERT_LT(y, img.height) << "column " << x;
    }
    // The landed triangle's base projects to about row 195 between columns
    // 774 and 1273; the rocks must stay below it there.
    int middleTop = *std::min_element(top.begin() + 774, top.begin() + 1274);
    int sideTop = std::min(*std::min_element(top.begin() + 400, top.begin() + 600),
                           *std::min_element(top.begin() + 1450, top.begin() + 1650));
    // Requiring at least row 210 leaves a margin below row 195; columns 400–599 and 1450–1649 are
    // the sample spans for the sides.
    EXPECT_GE(middleTop, 210);
    EXPECT_LT(sideTop + 40, middleTop) << "higher toward the sides";
}

TEST(DataImages, ScrollBackgroundIsBrightAndSaturatedWhereTheLettersSampleIt) {
    Rgba img = decodePng("images/scrolltexbg.png");
    double value = 0, saturation = 0;
    long n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.at(x, y);
            ASSERT_EQ(p[3], 255);
            // Alpha is checked over the whole image, but value and saturation only over the
            // top-left quarter, where x is below width/2 and y below height/2.
            if (x >= img.width / 2 || y >= img.height / 2) continue;
            int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
            value += hi / 255.0;
            // This is HSV saturation, (max − min) / max; a black texel counts as 0 to avoid
            // dividing by zero. Example: (255, 51, 0) gives value 1.0 and saturation 0.8.
            saturation += hi > 0 ? double(hi - lo) / hi : 0.0;
            ++n;
        }
    EXPECT_GT(value / double(n), 0.8);
    EXPECT_GT(saturation / double(n), 0.6);
}

// -------------------------------------------------------------------- font

const char* const kIntro[] = {" KESTRAVO       ", "     PROUDLY    ", "     PRESENTS   ", " ORVALIS        "};
// The credit texts contain newlines; the canvas test checks each of their lines separately.
const char* const kCredits[] = {" IDEAS:\n    PRAVIK\n    TUL", " CODE:\n    TUL", " GFX:\n    PRAVIK",
                                " MUSIC:\n    VORNIQ SALTEB"};
// The greeted names are written in capitals: the scroller needs the alphabet.
const char* const kScroller[] = {"RANDOM FRACTAL GREETINGS FLY OUT TO  * ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"};

// Owns a FreeType library and a face built over bytes, which is initialised before the constructor
// body runs. The face reads from that buffer, so the destructor body frees the face and the
// library before the vector itself is destroyed.
struct FontFile {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    std::vector<uint8_t> bytes = readFile("font/font.ttf");
    FontFile() {
        if (FT_Init_FreeType(&lib) ||
            FT_New_Memory_Face(lib, bytes.data(), FT_Long(bytes.size()), 0, &face))
            throw std::runtime_error("FreeType cannot load font/font.ttf");
    }
    ~FontFile() {
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
};

// The demo's font read from the store as the demo reads it, at a size the
// demo sets, drawing white.
text::Font demoFont(double points, double scaleX, double scaleY) {
    auto font = text::NewEmbedFont("data/font/font.ttf", data::Store());
    // A failed load throws with the store's error message. Size, scale and colour are then set on
    // the loaded font before it is moved out.
    if (!font.ok()) throw std::runtime_error(font.error().message);
    font->SetPointSize(points);
    font->SetScaleXY(scaleX, scaleY);
    font->SetFgColor({1, 1, 1, 1});
    return std::move(font).value();
}

std::vector<std::string> lines(const std::string& text) {
    // Starts with one empty line, so the result is never empty: "" gives one empty line, "a\nb"
    // gives two lines, and a trailing newline adds an empty last line.
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == '\n')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

TEST(DataFont, IsMonospacedWithoutKerningWithAGlyphForEveryPrintableCharacter) {
    FontFile font;
    ASSERT_TRUE(FT_IS_SCALABLE(font.face));
    EXPECT_FALSE(FT_HAS_KERNING(font.face));
    std::string chars;
    // Covers all printable ASCII, 0x20 to 0x7E, plus every demo text; the newlines in the credits
    // are skipped below.
    for (char c = 0x20; c < 0x7F; ++c) chars += c;
    for (const char* text : kIntro) chars += text;
    for (const char* text : kCredits) chars += text;
    for (const char* text : kScroller) chars += text;
    FT_Pos advance = -1;
    for (char c : chars) {
        if (c == '\n') continue;
        // Casting through uint8_t stops a negative char from becoming a huge code point; glyph
        // index 0 is FreeType's missing-glyph slot.
        FT_UInt glyph = FT_Get_Char_Index(font.face, FT_ULong(uint8_t(c)));
        ASSERT_NE(glyph, 0u) << "no glyph for '" << c << "'";
        // FT_LOAD_NO_SCALE gives advances in font units, so the comparison is exact. The first
        // glyph's advance becomes the value every other glyph must equal.
        ASSERT_EQ(FT_Load_Glyph(font.face, glyph, FT_LOAD_NO_SCALE), 0);
        if (advance < 0) advance = font.face->glyph->advance.x;
        EXPECT_EQ(font.face->glyph->advance.x, advance) << "'" << c << "'";
    }
}

// The scroller moves its window by 32 × (1 − fract(p)) pixels, which is
// smooth only if each glyph advances exactly 32 pixels at its size (32
// points, scale (1, 3)). A row of 64 copies measures 64 advances in 1/64
// pixel, so any fraction shows.
TEST(DataFont, EveryPrintableGlyphAdvancesExactly32PixelsAtTheScrollerSize) {
    text::Font font = demoFont(32, 1, 3);
    // Example: an advance of 32 + 1/64 pixel would make 64 copies measure 2049 instead of 2048.
    for (char c = 0x20; c < 0x7F; ++c)
        EXPECT_EQ(font.MeasureText(std::string(64, c)).Width, 64 * 32) << "'" << c << "'";
}

// The rows and columns that receive ink, in canvas coordinates.
struct Ink {
    // Sentinels of ±2^30 keep top above bottom until a texel is recorded, which is how any()
    // recognises a line with no ink.
    int top = 1 << 30, bottom = -(1 << 30), left = 1 << 30, right = -(1 << 30);
    bool any() const { return top <= bottom; }
};

// Where line `shown` of `text` drawn at (x, y) puts ink: the text is drawn
// through the engine with every other line blanked, on a canvas with room on
// every side so that nothing is clipped.
Ink inkOfLine(text::Font& font, const std::string& text, size_t shown, int x, int y, int width, int height) {
    constexpr int kRoom = 256;
    std::string only;
    const std::vector<std::string> all = lines(text);
    // The other lines become runs of spaces of the same length, so line positions stay the same
    // while only one line draws.
    for (size_t i = 0; i < all.size(); ++i)
        only += (i ? "\n" : "") + (i == shown ? all[i] : std::string(all[i].size(), ' '));
    // The background is opaque black and the text white, so any texel with a non-zero red channel
    // counts as ink.
    text::Canvas canvas = text::NewCanvas(width + 2 * kRoom, height + 2 * kRoom, {0, 0, 0, 1});
    canvas.DrawText(x + kRoom, y + kRoom, only, font);
    Ink ink;
    for (int row = 0; row < canvas.RGBA.Height(); ++row)
        for (int col = 0; col < canvas.RGBA.Width(); ++col) {
            if (canvas.RGBA.At(col, row).R == 0) continue;
            // Subtracting kRoom returns to real canvas coordinates, so ink above or to the left of
            // the canvas comes out negative: canvas row 250 becomes −6.
            ink.top = std::min(ink.top, row - kRoom);
            ink.bottom = std::max(ink.bottom, row - kRoom);
            ink.left = std::min(ink.left, col - kRoom);
            ink.right = std::max(ink.right, col - kRoom);
        }
    return ink;
}

TEST(DataFont, TextsFitTheirCanvases) {
    struct Case {
        const char* what;
        double points, scaleX, scaleY;  // as the timeline sets them
        int width, height, y;
        std::vector<const char*> texts;
        bool sidesFit;      // false: the scroller clips its window at the sides
        size_t linesShown;  // later lines must fall wholly below the canvas
    };
    // linesShown is how many leading lines must fit on the canvas; the credits must show their
    // first two lines.
    const Case cases[] = {
        {"intro", 50, 0, 0, 512, 64, 0, {std::begin(kIntro), std::end(kIntro)}, true, 1},
        {"scroller", 32, 1, 3, 256, 64, 20, {std::begin(kScroller), std::end(kScroller)}, false, 1},
        {"credits", 32, 1, 1, 400, 64, 0, {std::begin(kCredits), std::end(kCredits)}, true, 2},
    };
    for (const Case& c : cases) {
        text::Font font = demoFont(c.points, c.scaleX, c.scaleY);
        const text::FontMetrics m = font.Metrics();
        for (const char* text : c.texts) {
            SCOPED_TRACE(std::string(c.what) + ": " + text);
            const size_t count = lines(text).size();
            for (size_t i = 0; i < count; ++i) {
                const Ink ink = inkOfLine(font, text, i, 0, c.y, c.width, c.height);
                // Lines that draw nothing, such as lines made only of spaces, are skipped.
                if (!ink.any()) continue;
                if (i < c.linesShown) {
                    // (m.Ascent + 32) >> 6 rounds a 1/64-pixel value to the nearest whole pixel:
                    // 2000 gives 2032 >> 6 = 31.
                    const int baseline = c.y + ((m.Ascent + 32) >> 6) + int(i) * m.LineHeight;
                    EXPECT_LE(baseline, c.height) << "line " << i;
                    EXPECT_GE(ink.top, 0) << "line " << i;
                    EXPECT_LT(ink.bottom, c.height) << "line " << i << ": descenders cut";
                    if (c.sidesFit) {
                        EXPECT_GE(ink.left, 0) << "line " << i;
                        EXPECT_LT(ink.right, c.width) << "line " << i;
                    }
                } else {
                    // Lines beyond linesShown must start at or below the bottom edge, so no part
                    // of them shows.
                    EXPECT_GE(ink.top, c.height) << "line " << i << " shows a sliver";
                }
            }
        }
    }
}

// A name record of the font (Windows platform), as ASCII; empty if absent.
std::string nameRecord(FT_Face face, FT_UShort id) {
    // Returns the first Microsoft-platform record with this id; entries that FreeType cannot read
    // are skipped.
    for (FT_UInt i = 0, n = FT_Get_Sfnt_Name_Count(face); i < n; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) || name.name_id != id || name.platform_id != TT_PLATFORM_MICROSOFT)
            continue;
        std::string text;
        // Keeps the low byte of each big-endian UTF-16 unit, which is exact for ASCII text.
        for (FT_UInt k = 1; k < name.string_len; k += 2) text += char(name.string[k]);  // UTF-16BE
        return text;
    }
    return "";
}

// Letters only, in lower case: "Courier Prime" and "CourierPrime-Bold" meet.
std::string folded(const std::string& s) {
    std::string out;
    for (char c : s)
        if (std::isalpha(uint8_t(c))) out += char(std::tolower(uint8_t(c)));
    return out;
}

TEST(DataFont, IsUnderTheOpenFontLicenseAndAvoidsItsReservedNames) {
    FontFile font;
    const std::vector<uint8_t> bytes = readFile("font/LICENSE");
    const std::string licence(bytes.begin(), bytes.end());
    EXPECT_NE(licence.find("SIL OPEN FONT LICENSE Version 1.1"), std::string::npos);
    EXPECT_NE(licence.find("embed, modify"), std::string::npos) << "the licence's permission to embed";
    // An fsType of 0 sets no embedding restriction bits.
    EXPECT_EQ(FT_Get_FSType_Flags(font.face), 0) << "embedding restricted";

    // The font carries its copyright and the same licence in its name table,
    // so a program that embeds it carries them too.
    const std::string copyright = nameRecord(font.face, TT_NAME_ID_COPYRIGHT);
    const std::string record = nameRecord(font.face, TT_NAME_ID_LICENSE);
    ASSERT_FALSE(copyright.empty());
    // Guards the substr below, which would throw if the record were longer than the licence text.
    ASSERT_GE(licence.size(), record.size());
    EXPECT_EQ(licence.substr(licence.size() - record.size()), record);
    EXPECT_EQ(record.rfind(copyright, 0), 0u);

    // A Modified Version may not be named with the original's Reserved Font
    // Names.
    std::vector<std::string> reserved;
    // Captures the text after "Reserved Font Name" or "Names" up to the next period. Each match is
    // split at ", " or " and " and then folded. Example: "Reserved Font Names Alpha Mono, Beta and
    // Gamma." gives alphamono, beta and gamma.
    const std::regex statement("Reserved Font Names? ([^.]+)\\.");
    const std::regex separator(", | and ");
    for (auto it = std::sregex_iterator(licence.begin(), licence.end(), statement); it != std::sregex_iterator(); ++it) {
        const std::string names = (*it)[1].str();
        // Index −1 makes the token iterator yield the text between separators rather than the
        // separators themselves.
        for (auto part = std::sregex_token_iterator(names.begin(), names.end(), separator, -1);
             part != std::sregex_token_iterator(); ++part)
            reserved.push_back(folded(*part));
    }
    ASSERT_FALSE(reserved.empty()) << "the licence names no Reserved Font Name";
    const FT_UShort presented[] = {TT_NAME_ID_FONT_FAMILY, TT_NAME_ID_FULL_NAME, TT_NAME_ID_PS_NAME,
                                   TT_NAME_ID_TYPOGRAPHIC_FAMILY, TT_NAME_ID_WWS_FAMILY};
    // An absent record folds to an empty string and passes the loop below, so the family name
    // record is required to exist separately.
    EXPECT_FALSE(nameRecord(font.face, TT_NAME_ID_FONT_FAMILY).empty());
    for (FT_UShort id : presented)
        for (const std::string& name : reserved)
            EXPECT_EQ(folded(nameRecord(font.face, id)).find(name), std::string::npos)
                << "name " << id << " uses the reserved name \"" << name << "\"";
}

}  // namespace
