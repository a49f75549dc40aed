// The built-in file table behind Asset, open to tests so that they can read
// from a store of damaged payloads and see the file information.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "embed/store.h"
#include "util/result.h"

namespace assets {

class bindataFileInfo {
 public:
  bindataFileInfo(std::string name, int64_t size, int64_t modTimeUnix)
      : name_(std::move(name)), size_(size), modTime_(std::chrono::seconds(modTimeUnix)) {}

  const std::string& Name() const { return name_; }
  int64_t Size() const { return size_; }
  uint32_t Mode() const { return 0666; }
  std::chrono::system_clock::time_point ModTime() const { return modTime_; }
  bool IsDir() const { return false; }

 private:
  std::string name_;
  int64_t size_;
  std::chrono::system_clock::time_point modTime_;
};

struct asset {
  std::vector<uint8_t> bytes;
  bindataFileInfo info;
};

// Looks `name` up in the table (backslashes as "/") and inflates its payload
// from `payloads`, with Asset's messages.
util::Result<asset> readAsset(const embed::Store& payloads, std::string_view name);

}  // namespace assets
