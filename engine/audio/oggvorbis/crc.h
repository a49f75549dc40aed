// The Ogg page checksum: CRC-32 with polynomial 0x04C11DB7, most significant
// bit first, starting at 0 and with no final XOR.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace oggvorbis {

// Entry i is the CRC of the single byte i.
const std::array<uint32_t, 256>& CrcTable();

uint32_t crcUpdate(uint32_t crc, uint8_t byte);

// Continues `crc` over `bytes`.
uint32_t crcUpdate(uint32_t crc, std::span<const uint8_t> bytes);

}  // namespace oggvorbis
