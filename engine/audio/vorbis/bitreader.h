// LSB-first bit reader over one packet. Reads past the end yield zero bits
// and set `eof`; they are never an error by themselves.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace vorbis {

static_assert(std::endian::native == std::endian::little, "Peek loads packet bytes as a little-endian word");

class bitReader {
 public:
  bitReader() = default;
  explicit bitReader(std::span<const uint8_t> data) : data(data) {}

  uint8_t Read8(unsigned n) { return static_cast<uint8_t>(read(n)); }
  uint16_t Read16(unsigned n) { return static_cast<uint16_t>(read(n)); }
  uint32_t Read32(unsigned n) { return read(n); }
  bool ReadBool() { return read(1) == 1; }
  uint32_t Read1() { return read(1); }

  // The next n bits (n <= 32; wider fields keep their low 32 bits). A read
  // that needs a byte past the end drops what it gathered and returns 0.
  uint32_t read(unsigned n) {
    if (n == 0) return 0;
    if (n > BitsLeft()) {
      MarkEnd();
      return 0;
    }
    if (n > 32) return readWide(n);
    uint32_t value = static_cast<uint32_t>(Peek() & maskOf(n));
    Skip(n);
    return value;
  }

  // Bits not yet read.
  size_t BitsLeft() const { return (data.size() - position) * 8 - bitOffset; }

  // The next 57 bits at least, zero past the end, without consuming them.
  uint64_t Peek() const {
    const size_t left = data.size() - position;
    uint64_t word = 0;
    if (left >= 8) {
      std::memcpy(&word, data.data() + position, 8);
    } else {
      for (size_t i = 0; i < left; ++i) word |= uint64_t{data[position + i]} << (8 * i);
    }
    return word >> bitOffset;
  }

  // Consumes n bits; the caller has checked n <= BitsLeft().
  void Skip(size_t n) {
    const size_t bit = bitOffset + n;
    position += bit >> 3;
    bitOffset = bit & 7;
  }

  void MarkEnd() {
    eof = true;
    position = data.size();
    bitOffset = 0;
  }

  std::span<const uint8_t> data;
  size_t position = 0;
  unsigned bitOffset = 0;
  bool eof = false;

 private:
  static uint64_t maskOf(unsigned n) { return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1; }

  // Fields wider than 32 bits: the low 32 bits count, the rest is consumed.
  uint32_t readWide(unsigned n) {
    uint32_t low = read(32);
    for (unsigned rest = n - 32; rest > 0;) {
      unsigned chunk = rest > 32 ? 32 : rest;
      read(chunk);
      rest -= chunk;
    }
    return low;
  }
};

// 0 for x <= 0, else the number of significant bits of x.
inline int ilog(int64_t x) {
  int bits = 0;
  while (x > 0) {
    ++bits;
    x >>= 1;
  }
  return bits;
}

}  // namespace vorbis
