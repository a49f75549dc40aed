/*
 * Tests ImagePrefetch and DecodeEmbedImage against a store of PNG files built in memory with zlib.
 * Each prefetched outcome is compared with decoding the same name on the caller's thread. The
 * tests cover several worker counts and which files a prefetch holds, each handed out once. They
 * also cover another store with equal names, dropping unused results on destruction, and several
 * threads asking at once.
 */
#include "texture/decoding.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace texture {
namespace {

using Bytes = std::vector<uint8_t>;

void AppendBE32(Bytes& out, uint32_t v) {
  // Big-endian, as PNG stores lengths and sizes: 300 (0x12C) becomes 00 00 01 2C.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void AppendChunk(Bytes& out, const char* type, const Bytes& data) {
  AppendBE32(out, static_cast<uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  // The CRC covers the chunk type and data but not the length, as PNG defines it.
  AppendBE32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// An 8-bit RGBA PNG of the given size whose pixels follow from `seed`.
Bytes Png(uint32_t width, uint32_t height, uint8_t seed) {
  Bytes raw;
  for (uint32_t y = 0; y < height; ++y) {
    // Each scanline starts with its filter-type byte.
    raw.push_back(0);  // no filter
    // Bytes vary with position and seed, so images of equal size differ: with seed 2, row 1 starts
    // 7, 10, 13.
    for (uint32_t i = 0; i < 4 * width; ++i) raw.push_back(static_cast<uint8_t>(seed + 3 * i + 5 * y));
  }
  Bytes packed(compressBound(static_cast<uLong>(raw.size())));
  uLongf n = static_cast<uLongf>(packed.size());
  EXPECT_EQ(compress(packed.data(), &n, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
  packed.resize(n);
  Bytes ihdr;
  AppendBE32(ihdr, width);
  AppendBE32(ihdr, height);
  // Bit depth 8 and colour type 6 (RGBA), then compression, filter and interlace methods 0.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  AppendChunk(out, "IHDR", ihdr);
  AppendChunk(out, "IDAT", packed);
  AppendChunk(out, "IEND", {});
  return out;
}

Bytes Damaged(Bytes b) {
  // The first test asserts that this file fails to decode.
  b[b.size() / 2] ^= 0xff;
  return b;
}

// What a decode gave: the pixels, or the error's text.
struct Outcome {
  int width = 0;
  int height = 0;
  Bytes pix;
  std::string error;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome OutcomeOf(const util::Result<image::RGBA>& r) {
  // Failures compare by message only, so the same error reached by two paths is equal.
  if (!r.ok()) return {0, 0, {}, r.error().message};
  return {r->Width(), r->Height(), Bytes(r->Pix().begin(), r->Pix().end()), ""};
}

// Files of a store that the tests prefetch from: large and small images, a
// damaged one, a file that is no image and one in a folder not prefetched.
struct Files {
  // Only big, small, wide and broken sit directly in "img" with an image extension; notes.txt,
  // sub/deep.png and other/left.png stay out of a prefetch of "img".
  std::vector<std::pair<std::string, Bytes>> files = {
      {"img/big.png", Png(300, 200, 1)},    {"img/small.png", Png(3, 2, 2)},   {"img/wide.png", Png(640, 1, 3)},
      {"img/broken.png", Damaged(Png(64, 64, 4))}, {"img/notes.txt", {'h', 'i'}}, {"img/sub/deep.png", Png(2, 2, 5)},
      {"other/left.png", Png(5, 5, 6)},
  };
  embed::Store store() const {
    std::vector<embed::File> list;
    for (const auto& [name, bytes] : files) list.push_back({name, bytes});
    return embed::Store(std::move(list));
  }
};

TEST(ImagePrefetch, HandsOutWhatDecodingOnTheCallersThreadGives) {
  const Files files;
  const embed::Store store = files.store();
  std::vector<std::pair<std::string, Outcome>> expected;
  for (const auto& [name, bytes] : files.files) expected.emplace_back(name, OutcomeOf(DecodeEmbedImage(name, store)));
  // A name the store lacks, expected to give the same store error both ways.
  expected.emplace_back("img/missing.png", OutcomeOf(DecodeEmbedImage("img/missing.png", store)));
  // Index 0 is big.png and 3 is broken.png; the baseline is checked before anything is compared
  // against it.
  ASSERT_EQ(expected[0].second.width, 300);
  ASSERT_NE(expected[3].second.error, "");  // the damaged file fails

  // 0 takes the core-based default; 16 exceeds the four images of "img", so only four workers
  // start.
  for (unsigned workers : {0u, 1u, 3u, 16u}) {
    SCOPED_TRACE(workers);
    const ImagePrefetch prefetch(store, {"img", "none"}, workers);
    for (int pass = 0; pass < 2; ++pass) {  // the second asks again after the prefetch has handed out its results
      for (const auto& [name, outcome] : expected) {
        EXPECT_EQ(OutcomeOf(DecodeEmbedImage(name, store)), outcome) << name << ", pass " << pass;
      }
    }
  }
}

TEST(ImagePrefetch, HoldsTheImagesOfItsFoldersOnceEach) {
  const Files files;
  const embed::Store store = files.store();
  ImagePrefetch prefetch(store, {"img"}, 2);
  const struct {
    const char* name;
    bool held;
  } cases[] = {
      {"img/big.png", true},        {"img/small.png", true}, {"img/broken.png", true},
      {"img/notes.txt", false},     {"img/sub/deep.png", false},  // not directly inside the folder
      {"other/left.png", false},    {"img/missing.png", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(prefetch.Take(c.name).has_value(), c.held);
    EXPECT_FALSE(prefetch.Take(c.name).has_value());  // handed out already
  }
}

TEST(ImagePrefetch, AnotherStoreWithTheSameNamesDecodesItsOwnFiles) {
  const Bytes ours = Png(4, 4, 10);
  const Bytes theirs = Png(2, 3, 20);
  const embed::Store mine({{"img/a.png", ours}});
  const embed::Store other({{"img/a.png", theirs}});
  const ImagePrefetch prefetch(mine, {"img"}, 1);
  // The prefetch holds img/a.png of `mine` only, so this must be the 2 × 3 image of `other`.
  const auto r = DecodeEmbedImage("img/a.png", other);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->Width(), 2);
  EXPECT_EQ(r->Height(), 3);
}

TEST(ImagePrefetch, ResultsNotAskedForAreDroppedWithIt) {
  const Files files;
  const embed::Store store = files.store();
  { const ImagePrefetch prefetch(store, {"img", "other"}, 4); }
  // Gone from the registry: decoding works on as before.
  EXPECT_EQ(OutcomeOf(DecodeEmbedImage("img/small.png", store)).width, 3);
}

TEST(ImagePrefetch, ThreadsAskingAtOnceEachGetTheRightImage) {
  const Files files;
  const embed::Store store = files.store();
  std::vector<std::pair<std::string, Outcome>> expected;
  for (const auto& [name, bytes] : files.files) expected.emplace_back(name, OutcomeOf(DecodeEmbedImage(name, store)));
  for (int round = 0; round < 5; ++round) {
    const ImagePrefetch prefetch(store, {"img", "other"}, 2);
    // right[t][i] records whether thread t got the expected outcome for name i; each thread writes
    // only its own vector.
    std::vector<std::vector<bool>> right(4, std::vector<bool>(expected.size()));
    {
      // The jthreads join when this scope ends, so every result is written before it is checked
      // below.
      std::vector<std::jthread> askers;
      for (size_t t = 0; t < right.size(); ++t) {
        askers.emplace_back([&, t] {
          for (size_t k = 0; k < expected.size(); ++k) {
            // Offset by t, the threads begin at different names, so requests can meet workers
            // still decoding and other threads' Take of the same name.
            const size_t i = (k + t) % expected.size();  // each thread in its own order
            right[t][i] = OutcomeOf(DecodeEmbedImage(expected[i].first, store)) == expected[i].second;
          }
        });
      }
    }
    for (size_t t = 0; t < right.size(); ++t) {
      for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(right[t][i]) << "thread " << t << ", " << expected[i].first;
    }
  }
}

}  // namespace
}  // namespace texture
