/*
 * Tests FileReader on temporary files, including a non-ASCII name and a directory, MemoryReader
 * seeking past the end and back, and Sprintf on long and empty text. Each file test removes what
 * it created.
 */
#include "util/stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

TEST(FileReader, ReadsSeeksAndReportsMissingFiles) {
  const auto path = std::filesystem::temp_directory_path() / "orvalis_stream_test.bin";
  std::ofstream(path, std::ios::binary) << "0123456789";
  auto f = util::FileReader::Open(path.string());
  ASSERT_TRUE(f.ok()) << f.error().message;
  uint8_t buf[4];
  // Seeking to 6 of the ten bytes and then reading four gives "6789"; the next read, at the end,
  // gives 0.
  EXPECT_EQ(*(*f)->Seek(6, util::Whence::Start), 6);
  ASSERT_EQ(*(*f)->Read(buf), 4u);
  EXPECT_EQ(std::string(buf, buf + 4), "6789");
  EXPECT_EQ(*(*f)->Read(buf), 0u);
  // -3 from the end of ten bytes is 7.
  EXPECT_EQ(*(*f)->Seek(-3, util::Whence::End), 7);
  f->reset();  // Windows removes no open file
  std::filesystem::remove(path);

  // The error message must name the path that failed.
  auto missing = util::FileReader::Open("/nonexistent/orvalis");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("/nonexistent/orvalis"), std::string::npos);
}

// u8string yields char8_t, which is copied byte by byte into a plain std::string holding the same
// UTF-8.
std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

// Names are UTF-8 on every system, also outside Windows' ANSI code page; a
// directory is refused with one message everywhere, and is no regular file.
TEST(FileReader, OpensUtf8NamesAndRefusesDirectoriesAlike) {
  // A random suffix keeps concurrent runs from sharing one directory.
  const auto dir =
      std::filesystem::temp_directory_path() / ("orvalis_stream_test." + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  const auto named = dir / std::filesystem::path(u8"音楽-μουσική-Ölfläche.bin");
  std::ofstream(named, std::ios::binary) << "abc";

  auto f = util::FileReader::Open(Utf8(named));
  ASSERT_TRUE(f.ok()) << f.error().message;
  uint8_t buf[8];
  EXPECT_EQ(*(*f)->Read(buf), 3u);
  EXPECT_TRUE((*f)->IsRegular());
  f->reset();

  auto folder = util::FileReader::Open(Utf8(dir));
  ASSERT_FALSE(folder.ok());
  // The message must match exactly, with the UTF-8 path and the same reason text on every system.
  EXPECT_EQ(folder.error().message, "open " + Utf8(dir) + ": Is a directory");
  std::filesystem::remove_all(dir);
}

// A stream over memory moves like a file: past the end and back again.
TEST(MemoryReader, SeeksLikeAFile) {
  const uint8_t bytes[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd'};
  util::MemoryReader r(bytes);
  uint8_t buf[4];
  // 100 lies past the 14 bytes but is allowed; -90 from there lands on 10, where the last four
  // bytes are "abcd".
  EXPECT_EQ(*r.Seek(100, util::Whence::Start), 100);
  EXPECT_EQ(*r.Read(buf), 0u);
  EXPECT_EQ(*r.Seek(0, util::Whence::Current), 100);
  EXPECT_EQ(*r.Seek(-90, util::Whence::Current), 10);
  ASSERT_EQ(*r.Read(buf), 4u);
  EXPECT_EQ(std::string(buf, buf + 4), "abcd");
  EXPECT_EQ(*r.Read(buf), 0u);

  // An empty span reads 0 without copying, since memcpy is skipped when n is 0.
  util::MemoryReader empty({});
  EXPECT_EQ(*empty.Read(buf), 0u);
}

TEST(Sprintf, FormatsLongAndEmptyText) {
  EXPECT_EQ(util::Sprintf("%s-%d", "a", 7), "a-7");
  // 5000 characters check that the length is measured before writing rather than capped by a fixed
  // buffer.
  EXPECT_EQ(util::Sprintf("%s", std::string(5000, 'x').c_str()).size(), 5000u);
  EXPECT_EQ(util::Sprintf("%s", ""), "");
}

}  // namespace
