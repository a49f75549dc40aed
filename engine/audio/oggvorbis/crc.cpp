/*
 * Computes the page checksum, reading each byte most significant bit first. The 256-entry table is
 * built from kPolynomial, with no reflection and no final XOR. Callers pass the starting value,
 * which is 0 for a page.
 */
#include "audio/oggvorbis/crc.h"

namespace oggvorbis {
namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < table.size(); ++i) {
    uint32_t r = i << 24;
    for (int bit = 0; bit < 8; ++bit) {
      r = (r & 0x80000000u) ? (r << 1) ^ kPolynomial : r << 1;
    }
    table[i] = r;
  }
  return table;
}

// Built at compile time, so no reader can see it unfilled.
constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

const std::array<uint32_t, 256>& CrcTable() { return kTable; }

// The top byte of the running value, XORed with the input byte, picks the table entry.
uint32_t crcUpdate(uint32_t crc, uint8_t byte) { return (crc << 8) ^ kTable[(crc >> 24) ^ byte]; }

uint32_t crcUpdate(uint32_t crc, std::span<const uint8_t> bytes) {
  for (uint8_t b : bytes) crc = crcUpdate(crc, b);
  return crc;
}

}  // namespace oggvorbis
