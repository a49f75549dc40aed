/*
 * Checks the Ogg page CRC against known values: table entries, the check string in one pass and
 * split in two, and an empty span, which leaves the starting value.
 */
#include "audio/oggvorbis/crc.h"

#include <gtest/gtest.h>

#include <string_view>

namespace oggvorbis {
namespace {

std::span<const uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(Crc, TableEntries) {
  const auto& table = CrcTable();
  EXPECT_EQ(table[0], 0u);
  EXPECT_EQ(table[1], 0x04C11DB7u);
  EXPECT_EQ(table[128], 0x690CE0EEu);
  EXPECT_EQ(table[255], 0xB1F740B4u);
}

TEST(Crc, CheckValueInOneOrTwoPieces) {
  const auto check = Bytes("123456789");
  EXPECT_EQ(crcUpdate(0, check), 0x89A1897Fu);
  // Continuing from the first four bytes' CRC must equal the one-pass result, so a page can be
  // checked piece by piece.
  EXPECT_EQ(crcUpdate(crcUpdate(0, check.first(4)), check.subspan(4)), 0x89A1897Fu);
  EXPECT_EQ(crcUpdate(0, std::span<const uint8_t>{}), 0u);
}

}  // namespace
}  // namespace oggvorbis
