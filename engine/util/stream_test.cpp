#include "util/stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

TEST(FileReader, ReadsSeeksAndReportsMissingFiles) {
  const auto path = std::filesystem::temp_directory_path() / "orvalis_stream_test.bin";
  std::ofstream(path, std::ios::binary) << "0123456789";
  auto f = util::FileReader::Open(path.string());
  ASSERT_TRUE(f.ok()) << f.error().message;
  uint8_t buf[4];
  EXPECT_EQ(*(*f)->Seek(6, util::Whence::Start), 6);
  ASSERT_EQ(*(*f)->Read(buf), 4u);
  EXPECT_EQ(std::string(buf, buf + 4), "6789");
  EXPECT_EQ(*(*f)->Read(buf), 0u);
  EXPECT_EQ(*(*f)->Seek(-3, util::Whence::End), 7);
  std::filesystem::remove(path);

  auto missing = util::FileReader::Open("/nonexistent/orvalis");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("/nonexistent/orvalis"), std::string::npos);
}

TEST(Sprintf, FormatsLongAndEmptyText) {
  EXPECT_EQ(util::Sprintf("%s-%d", "a", 7), "a-7");
  EXPECT_EQ(util::Sprintf("%s", std::string(5000, 'x').c_str()).size(), 5000u);
  EXPECT_EQ(util::Sprintf("%s", ""), "");
}

}  // namespace
