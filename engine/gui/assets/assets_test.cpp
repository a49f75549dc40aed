/*
 * Tests the built-in assets against their sources and the inflation rules. Each entry must inflate
 * to the bytes of its file on disk and be stored gzip-compressed. File information must report the
 * table's values, and the cursor PNGs must have the expected header and pixels. Names must resolve
 * only exactly or with backslashes. bindataRead must join gzip members and reject damaged payloads
 * with a quoted-name prefix.
 */
#include "gui/assets/assets.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "assets_payloads.h"
#include "gui/assets/bindata.h"
#include "image/decode.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened yields no bytes, which then fails the comparison.
Bytes ReadDiskFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Writes one gzip member at level 9; deflateBound sizes the buffer so that a single Z_FINISH call
// completes the stream.
Bytes Gzip(const std::string& text) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes out(deflateBound(&z, text.size()));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

struct Builtin {
  const char* name;
  std::string source;
  Bytes magic;
};

// The source paths come from directory macros; magic holds the TrueType version 0x00010000 or the
// PNG signature.
const Builtin kBuiltins[] = {
    {"fonts/FreeMono.ttf", FREEFONT_DIR "/FreeMono.ttf", {0, 1, 0, 0}},
    {"fonts/FreeSans.ttf", FREEFONT_DIR "/FreeSans.ttf", {0, 1, 0, 0}},
    {"fonts/FreeSansBold.ttf", FREEFONT_DIR "/FreeSansBold.ttf", {0, 1, 0, 0}},
    {"fonts/MaterialIcons-Regular.ttf", ICONFONT_DIR "/MaterialIcons-Regular.ttf", {0, 1, 0, 0}},
    {"cursors/diag1.png", CURSOR_DIR "/diag1.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}},
    {"cursors/diag2.png", CURSOR_DIR "/diag2.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}},
};

TEST(Asset, EveryBuiltinInflatesToItsSourceFile) {
  for (const Builtin& b : kBuiltins) {
    SCOPED_TRACE(b.name);
    auto bytes = assets::Asset(b.name);
    ASSERT_TRUE(bytes.ok()) << bytes.error().message;
    ASSERT_GE(bytes->size(), b.magic.size());
    EXPECT_TRUE(std::equal(b.magic.begin(), b.magic.end(), bytes->begin()));
    EXPECT_TRUE(*bytes == ReadDiskFile(b.source));

    auto payload = assets::Store().ReadFile(b.name);
    ASSERT_TRUE(payload.ok());
    ASSERT_GE(payload->size(), 2u);
    EXPECT_EQ(Bytes(payload->begin(), payload->begin() + 2), (Bytes{0x1f, 0x8b})) << "stored gzip-compressed";
  }
}

TEST(Asset, FileInformation) {
  auto font = assets::readAsset(assets::Store(), "fonts/FreeSans.ttf");
  ASSERT_TRUE(font.ok());
  EXPECT_EQ(font->info.Name(), "fonts/FreeSans.ttf");
  EXPECT_EQ(font->info.Size(), static_cast<int64_t>(font->bytes.size()));
  // Mode and IsDir are fixed for every entry; the times are the table's Unix seconds.
  EXPECT_EQ(font->info.Mode(), 0666u);
  EXPECT_FALSE(font->info.IsDir());
  EXPECT_EQ(font->info.ModTime().time_since_epoch(), std::chrono::seconds(1531061651));
  auto cursor = assets::readAsset(assets::Store(), "cursors/diag2.png");
  ASSERT_TRUE(cursor.ok());
  EXPECT_EQ(cursor->info.ModTime().time_since_epoch(), std::chrono::seconds(1532891217));
}

TEST(Asset, CursorImagesAreDiagonalArrowsOnClearGround) {
  struct Corner {
    int x, y;
  };
  const struct {
    const char* name;
    Corner tips[2];   // the arrow's ends: black outline
    Corner clear[2];  // the other corners: transparent
  } cursors[] = {
      {"cursors/diag1.png", {{0, 16}, {16, 0}}, {{0, 0}, {16, 16}}},
      {"cursors/diag2.png", {{0, 0}, {16, 16}}, {{0, 16}, {16, 0}}},
  };
  const image::Pixel white{255, 255, 255, 255}, black{0, 0, 0, 255}, clear{0, 0, 0, 0};
  for (const auto& c : cursors) {
    SCOPED_TRACE(c.name);
    const Bytes png = assets::MustAsset(c.name);
    ASSERT_GT(png.size(), 29u);
    // After the 8-byte signature and the 4-byte chunk length, bytes 12 to 28 are the IHDR type and
    // its 13 data bytes.
    const Bytes ihdr(png.begin() + 12, png.begin() + 29);
    // Width 17, height 17, bit depth 8, colour type 6 (RGBA), then zero compression, filter and
    // interlace.
    const Bytes rgba8NotInterlaced = {'I', 'H', 'D', 'R', 0, 0, 0, 17, 0, 0, 0, 17, 8, 6, 0, 0, 0};
    EXPECT_EQ(ihdr, rgba8NotInterlaced);

    auto img = image::Decode(png, c.name);
    ASSERT_TRUE(img.ok()) << img.error().message;
    ASSERT_EQ(img->Width(), 17);
    ASSERT_EQ(img->Height(), 17);
    // (8, 8) is the centre of the 17 × 17 image.
    EXPECT_EQ(img->At(8, 8), white) << "the hot spot lies on the shaft";
    for (const Corner& t : c.tips) EXPECT_EQ(img->At(t.x, t.y), black) << t.x << "," << t.y;
    for (const Corner& t : c.clear) EXPECT_EQ(img->At(t.x, t.y), clear) << t.x << "," << t.y;
    // No pixel may be blended: each is exactly white, black or clear.
    for (int y = 0; y < 17; y++) {
      for (int x = 0; x < 17; x++) {
        const image::Pixel p = img->At(x, y);
        EXPECT_TRUE(p == white || p == black || p == clear) << x << "," << y;
      }
    }
  }
}

TEST(Asset, NamesResolveOnlyWithBackslashesAsSlashes) {
  const Bytes sans = assets::MustAsset("fonts/FreeSans.ttf");
  auto backslashed = assets::Asset("fonts\\FreeSans.ttf");
  ASSERT_TRUE(backslashed.ok());
  EXPECT_TRUE(*backslashed == sans);
  EXPECT_TRUE(assets::MustAsset("cursors\\diag1.png") == assets::MustAsset("cursors/diag1.png"));

  // Wrong case, a leading slash or dot segments, a missing directory, and a doubled backslash
  // (which becomes "//") all miss. The format specifiers show the name reaching the message
  // verbatim.
  for (const char* name : {"FreeSans.ttf", "Fonts/FreeSans.ttf", "/fonts/FreeSans.ttf", "./fonts/FreeSans.ttf",
                           "fonts/../fonts/FreeSans.ttf", "fonts/FreeSans.TTF", "", "fonts\\\\FreeSans.ttf",
                           "fonts/%s%n.ttf"}) {
    auto r = assets::Asset(name);
    ASSERT_FALSE(r.ok()) << name;
    // The message carries the name as given, before backslash replacement.
    EXPECT_EQ(r.error().message, std::string("Asset ") + name + " not found");
  }
}

TEST(Asset, EveryCallReturnsAFreshBuffer) {
  Bytes first = assets::MustAsset("cursors/diag2.png");
  const Bytes second = assets::MustAsset("cursors/diag2.png");
  // Distinct data pointers, and a third read left unchanged after writing to the first, show that
  // the buffers are not shared.
  EXPECT_NE(first.data(), second.data());
  EXPECT_EQ(first, second);
  first[0] = 0;
  EXPECT_EQ(assets::MustAsset("cursors/diag2.png"), second);
}

TEST(AssetDeathTest, MustAssetOfAMissingFileAborts) {
  // The expected text is a regular expression, hence the escaped parentheses.
  EXPECT_DEATH(assets::MustAsset("cursors/diag3.png"),
               "asset: Asset\\(cursors/diag3.png\\): Asset cursors/diag3.png not found");
}

TEST(BindataRead, InflatesOneOrMoreMembers) {
  const Bytes hello = Gzip("hello, gzip");
  auto one = assets::bindataRead(hello, "x");
  ASSERT_TRUE(one.ok()) << one.error().message;
  EXPECT_EQ(std::string(one->begin(), one->end()), "hello, gzip");

  // Two members back to back must inflate to the concatenated text.
  Bytes two = hello;
  const Bytes tail = Gzip(" and more");
  two.insert(two.end(), tail.begin(), tail.end());
  auto both = assets::bindataRead(two, "x");
  ASSERT_TRUE(both.ok()) << both.error().message;
  EXPECT_EQ(std::string(both->begin(), both->end()), "hello, gzip and more");

  const std::string big(300000, 'z');  // many growth steps of the output buffer
  // 300000 bytes make the buffer grow from 65536 through 131072 and 262144 to 524288 bytes before
  // trimming.
  auto large = assets::bindataRead(Gzip(big), "x");
  ASSERT_TRUE(large.ok());
  EXPECT_EQ(std::string(large->begin(), large->end()), big);
}

TEST(BindataRead, DamagedPayloadsFailWithoutPartialBytes) {
  const Bytes good = Gzip(std::string(5000, 'a') + "the end");
  auto with = [&](auto change) {
    Bytes b = good;
    change(b);
    return b;
  };
  // The last 8 bytes of a gzip member are the CRC-32 and the input length, so the flips hit the
  // first byte of each. Byte 10 is the first deflate byte after the 10-byte header.
  const struct {
    const char* what;
    Bytes payload;
  } cases[] = {
      {"empty", {}},
      {"not gzip", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
      {"header only", Bytes(good.begin(), good.begin() + 10)},
      {"half", Bytes(good.begin(), good.begin() + good.size() / 2)},
      {"last byte cut", Bytes(good.begin(), good.end() - 1)},
      {"trailer cut", Bytes(good.begin(), good.end() - 8)},
      {"crc flipped", with([](Bytes& b) { b[b.size() - 8] ^= 1; })},
      {"length flipped", with([](Bytes& b) { b[b.size() - 4] ^= 1; })},
      {"deflate data corrupted", with([](Bytes& b) { b[10] = 0xff; })},
      {"garbage after the member", with([](Bytes& b) { b.insert(b.end(), {'x', 'y', 'z', 'z', 'y'}); })},
  };
  for (const auto& c : cases) {
    auto r = assets::bindataRead(c.payload, "fonts/a\"b.ttf");
    ASSERT_FALSE(r.ok()) << c.what;
    // rfind at position 0 tests for a prefix; the quote in the name must appear escaped.
    EXPECT_EQ(r.error().message.rfind("Read \"fonts/a\\\"b.ttf\": ", 0), 0u) << c.what << ": " << r.error().message;
  }
  auto cut = assets::bindataRead(Bytes(good.begin(), good.end() - 1), "n");
  EXPECT_EQ(cut.error().message, "Read \"n\": unexpected EOF");
}

TEST(Asset, DamagedPayloadIsAReadError) {
  auto payload = assets::Store().ReadFile("cursors/diag1.png");
  ASSERT_TRUE(payload.ok());
  // Three trailer bytes are dropped from the real payload, which is then served from a one-file
  // store.
  const Bytes truncated(payload->begin(), payload->end() - 3);
  const embed::Store damaged({{"cursors/diag1.png", truncated}});

  // The outer message keeps the backslashed name, while the inner one uses the table's name.
  auto r = assets::readAsset(damaged, "cursors\\diag1.png");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message,
            "Asset cursors\\diag1.png can't read by error: Read \"cursors/diag1.png\": unexpected EOF");
}

}  // namespace
