/*
 * Implements the two ReadSeeker streams. MemoryReader keeps its own position over a borrowed span.
 * FileReader wraps a stdio FILE opened through the platform layer and turns failures into Errors
 * carrying strerror text.
 */
#include "util/stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace util {

Result<size_t> MemoryReader::Read(std::span<uint8_t> out) {
  // A position at or past the end reads nothing; Seek may leave pos_ beyond the size.
  if (pos_ >= bytes_.size()) return size_t{0};
  // Example: with 14 bytes at position 10 and a 4-byte buffer, n is 4.
  const size_t n = std::min(out.size(), bytes_.size() - pos_);
  if (n > 0) std::memcpy(out.data(), bytes_.data() + pos_, n);  // an empty span's data may be null
  pos_ += n;
  return n;
}

Result<int64_t> MemoryReader::Seek(int64_t offset, Whence whence) {
  int64_t base = 0;
  switch (whence) {
    case Whence::Start: base = 0; break;
    case Whence::Current: base = static_cast<int64_t>(pos_); break;
    case Whence::End: base = static_cast<int64_t>(bytes_.size()); break;
  }
  const int64_t target = base + offset;
  // Example: Current at 10 with offset -90 gives -80 and fails, leaving the position unchanged.
  if (target < 0) return Errorf("seek before the start of the stream");
  // Like a file, a position past the end is allowed; reads there return 0.
  pos_ = static_cast<size_t>(target);
  return target;
}

Result<std::unique_ptr<FileReader>> FileReader::Open(const std::string& path) {
  std::FILE* f = platform::OpenForReading(path);
  if (f == nullptr) return Errorf("open %s: %s", path.c_str(), std::strerror(errno));
  // The constructor is private, so the pointer is made with new here.
  return std::unique_ptr<FileReader>(new FileReader(f));
}

FileReader::~FileReader() { std::fclose(file_); }

bool FileReader::IsRegular() const { return platform::IsRegularFile(file_); }

Result<size_t> FileReader::Read(std::span<uint8_t> out) {
  const size_t n = std::fread(out.data(), 1, out.size(), file_);
  // A short read without a stream error is the end of the file and is returned as a count.
  if (n < out.size() && std::ferror(file_)) return Errorf("read: %s", std::strerror(errno));
  return n;
}

Result<int64_t> FileReader::Seek(int64_t offset, Whence whence) {
  // Indexed by the enum's order Start, Current, End, which must match this table.
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (fseeko(file_, offset, kWhence[static_cast<int>(whence)]) != 0) {
    return Errorf("seek: %s", std::strerror(errno));
  }
  // The new position is read back from the stream rather than computed.
  return static_cast<int64_t>(ftello(file_));
}

}  // namespace util
