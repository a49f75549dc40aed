/*
 * Tests the store against two test stores from the included data headers: a plain one, and one
 * whose file is gzip-compressed.
 */
#include "embed/store.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "embed_testdata.h"
#include "embed_testdata_gz.h"

namespace {

std::string AsString(std::span<const uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

TEST(Store, ReadsWholeFilesByPath) {
  auto hello = embedtest::Store().ReadFile("hello.txt");
  ASSERT_TRUE(hello.ok()) << hello.error().message;
  EXPECT_EQ(AsString(*hello), "hello, store\n");

  auto nested = embedtest::Store().ReadFile("sub/nested.txt");
  ASSERT_TRUE(nested.ok());
  EXPECT_EQ(AsString(*nested), "nested file\n");
  EXPECT_EQ(embedtest::Store().ReadFile("sub/noise.bin")->size(), 3000u);
}

TEST(Store, MissingNameIsAnError) {
  // Only exact file paths match: not a folder, a partial name or a leading slash.
  for (const char* name : {"", "nothere.txt", "sub", "sub/", "hello.tx", "/hello.txt"}) {
    auto r = embedtest::Store().ReadFile(name);
    ASSERT_FALSE(r.ok()) << name;
    EXPECT_EQ(r.error().message, std::string("open ") + name + ": file does not exist");
    EXPECT_FALSE(embedtest::Store().Open(name).ok());
  }
}

TEST(Store, StreamReadsAndSeeks) {
  auto stream = embedtest::Store().Open("hello.txt");
  ASSERT_TRUE(stream.ok());
  util::ReadSeeker& s = **stream;
  uint8_t buf[5];
  ASSERT_EQ(*s.Read(buf), 5u);
  EXPECT_EQ(std::string(buf, buf + 5), "hello");
  // The file is 13 bytes, so 6 back from the end is position 7.
  EXPECT_EQ(*s.Seek(-6, util::Whence::End), 7);
  ASSERT_EQ(*s.Read(buf), 5u);
  EXPECT_EQ(std::string(buf, buf + 5), "store");
  // Reading "store" left the position at 12; 2 more puts it past the end at 14, where a read gives
  // 0 bytes.
  EXPECT_EQ(*s.Seek(2, util::Whence::Current), 14);
  EXPECT_EQ(*s.Read(buf), 0u);
  EXPECT_FALSE(s.Seek(-1, util::Whence::Start).ok());
}

TEST(Store, ListsFolders) {
  // "sub" appears once even though two files lie in it.
  EXPECT_EQ(embedtest::Store().ReadDir(""), (std::vector<std::string>{"hello.txt", "sub"}));
  EXPECT_EQ(embedtest::Store().ReadDir("sub"), (std::vector<std::string>{"nested.txt", "noise.bin"}));
  EXPECT_TRUE(embedtest::Store().ReadDir("none").empty());
}

TEST(Store, GzipStoreHoldsCompressedBytesThatInflateToTheFile) {
  auto gz = embedtestgz::Store().ReadFile("sub/noise.bin");
  ASSERT_TRUE(gz.ok());
  auto plain = embedtest::Store().ReadFile("sub/noise.bin");
  std::vector<uint8_t> out(plain->size());
  z_stream z{};
  // 16 + MAX_WBITS tells zlib to expect a gzip wrapper.
  ASSERT_EQ(inflateInit2(&z, 16 + MAX_WBITS), Z_OK);
  z.next_in = const_cast<uint8_t*>(gz->data());
  z.avail_in = static_cast<uInt>(gz->size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // Z_STREAM_END means the whole stream inflated into a buffer exactly the plain file's size.
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  inflateEnd(&z);
  EXPECT_EQ(out, std::vector<uint8_t>(plain->begin(), plain->end()));
  // The gzip store holds only the compressed file.
  EXPECT_FALSE(embedtestgz::Store().ReadFile("hello.txt").ok());
}

}  // namespace
