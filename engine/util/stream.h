// Seekable read-only byte streams: files of the built-in store, disk files,
// and memory (tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "util/result.h"

namespace util {

enum class Whence { Start, Current, End };

class ReadSeeker {
 public:
  virtual ~ReadSeeker() = default;
  // Reads up to out.size() bytes; returns how many were read, 0 at the end.
  virtual Result<size_t> Read(std::span<uint8_t> out) = 0;
  // Moves the read position; returns the new position from the start.
  virtual Result<int64_t> Seek(int64_t offset, Whence whence) = 0;
};

// A stream over bytes it does not own; they must outlive the reader.
class MemoryReader final : public ReadSeeker {
 public:
  explicit MemoryReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  Result<size_t> Read(std::span<uint8_t> out) override;
  Result<int64_t> Seek(int64_t offset, Whence whence) override;

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

// A disk file opened for reading.
class FileReader final : public ReadSeeker {
 public:
  // `path` is UTF-8 on every system. A directory fails with "Is a directory".
  static Result<std::unique_ptr<FileReader>> Open(const std::string& path);
  ~FileReader() override;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  Result<size_t> Read(std::span<uint8_t> out) override;
  Result<int64_t> Seek(int64_t offset, Whence whence) override;
  // A regular file, whose end is its size; not a device, pipe or the like.
  bool IsRegular() const;

 private:
  explicit FileReader(std::FILE* f) : file_(f) {}
  std::FILE* file_;
};

}  // namespace util
