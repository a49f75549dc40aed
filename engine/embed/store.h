// A read-only store of files built into the executable. Files are found by
// their path ("data/music/orvalis.ogg") and read whole or as a stream.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"
#include "util/stream.h"

namespace embed {

struct File {
  std::string_view name;
  std::span<const uint8_t> bytes;
};

class Store {
 public:
  explicit Store(std::vector<File> files);

  // The file's bytes, valid for the life of the process.
  util::Result<std::span<const uint8_t>> ReadFile(std::string_view name) const;
  // A seekable stream over the file.
  util::Result<std::unique_ptr<util::ReadSeeker>> Open(std::string_view name) const;
  // Names of the files and folders directly inside `dir` (no trailing "/"), sorted.
  std::vector<std::string> ReadDir(std::string_view dir) const;

 private:
  const File* Find(std::string_view name) const;
  std::vector<File> files_;
};

}  // namespace embed
