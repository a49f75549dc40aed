// LSB-first bit writer for hand-made Vorbis packets in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorbis::testing {

class BitWriter {
 public:
  // Appends the low n bits of value, least significant first.
  BitWriter& Put(uint64_t value, unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
      if (bits_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(1u << (bits_ % 8));
      ++bits_;
    }
    return *this;
  }
  BitWriter& Bytes(const std::string& text) {
    for (char c : text) Put(static_cast<uint8_t>(c), 8);
    return *this;
  }
  // A header prefix: packet type and "vorbis".
  BitWriter& Header(uint8_t type) { return Put(type, 8).Bytes("vorbis"); }

  const std::vector<uint8_t>& Data() const { return bytes_; }
  size_t BitCount() const { return bits_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t bits_ = 0;
};

}  // namespace vorbis::testing
