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
  explicit bitReader(std::span<const uint8_t> data) : data_(data), end_(data.size() * 8) {}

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

  // Bits read so far, and not yet read.
  size_t BitPosition() const { return bit_; }
  size_t BitsLeft() const { return end_ - bit_; }

  // The next 57 bits at least, zero past the end, without consuming them.
  uint64_t Peek() const {
    const size_t byte = bit_ >> 3;
    uint64_t word = 0;
    if (byte + 8 <= data_.size()) {
      std::memcpy(&word, data_.data() + byte, 8);
    } else {
      for (size_t i = byte; i < data_.size(); ++i) word |= uint64_t{data_[i]} << (8 * (i - byte));
    }
    return word >> (bit_ & 7);
  }

  // Consumes n bits; the caller has checked n <= BitsLeft().
  void Skip(size_t n) { bit_ += n; }

  void MarkEnd() {
    eof = true;
    bit_ = end_;
  }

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

  friend class bitRun;

  std::span<const uint8_t> data_;
  size_t bit_ = 0;
  size_t end_ = 0;
};

// A run of short reads from a reader (codewords, one after another) with
// the next bits kept in a register, so that one read need not wait for
// the memory load of the next. The reader is behind until Sync() or the
// end of the run.
class bitRun {
 public:
  explicit bitRun(bitReader& reader) : reader_(reader), bit_(reader.bit_), end_(reader.end_) { refill(); }
  bitRun(const bitRun&) = delete;
  bitRun& operator=(const bitRun&) = delete;
  ~bitRun() { Sync(); }

  // The next bits, at least n of them (n <= 57), zero past the end.
  uint64_t Peek(unsigned n) {
    if (available_ < n) refill();
    return bits_;
  }
  size_t BitsLeft() const { return end_ - bit_; }
  // Consumes n <= Peek's count of bits; the caller has checked n <= BitsLeft().
  void Skip(unsigned n) {
    bit_ += n;
    bits_ >>= n;
    available_ -= n;
  }
  void MarkEnd() {
    reader_.MarkEnd();
    bit_ = end_;
    available_ = 0;
  }
  // Brings the reader to the run's position, for reads through it.
  bitReader& Sync() {
    reader_.bit_ = bit_;
    return reader_;
  }
  // Goes on from the reader's position after reads through it.
  void Resume() {
    bit_ = reader_.bit_;
    refill();
  }

 private:
  void refill() {
    reader_.bit_ = bit_;
    bits_ = reader_.Peek();
    available_ = 57;
  }

  bitReader& reader_;
  size_t bit_;
  const size_t end_;
  uint64_t bits_ = 0;
  unsigned available_ = 0;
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
