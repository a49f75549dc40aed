/*
 * Keeps the embedded files sorted by name so lookups can binary-search. Reads return the file's
 * span or a memory stream over it. Folder listings are derived from path prefixes.
 */
#include "embed/store.h"

#include <algorithm>
#include <set>

namespace embed {

Store::Store(std::vector<File> files) : files_(std::move(files)) {
  // Find's lower_bound relies on this order.
  std::sort(files_.begin(), files_.end(), [](const File& a, const File& b) { return a.name < b.name; });
}

const File* Store::Find(std::string_view name) const {
  const auto it = std::lower_bound(files_.begin(), files_.end(), name,
                                   [](const File& f, std::string_view n) { return f.name < n; });
  return it != files_.end() && it->name == name ? &*it : nullptr;
}

util::Result<std::span<const uint8_t>> Store::ReadFile(std::string_view name) const {
  const File* f = Find(name);
  if (f == nullptr) {
    // Uses %.*s with an explicit length because a string_view need not end in a null.
    return util::Errorf("open %.*s: file does not exist", static_cast<int>(name.size()), name.data());
  }
  return f->bytes;
}

util::Result<std::unique_ptr<util::ReadSeeker>> Store::Open(std::string_view name) const {
  auto bytes = ReadFile(name);
  if (!bytes) return bytes.error();
  return std::unique_ptr<util::ReadSeeker>(std::make_unique<util::MemoryReader>(*bytes));
}

std::vector<std::string> Store::ReadDir(std::string_view dir) const {
  std::string prefix(dir);
  // The "/" makes "sub" match only names inside sub; an empty dir lists the top level.
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  std::set<std::string> entries;
  for (const File& f : files_) {
    if (!f.name.starts_with(prefix)) continue;
    const std::string_view rest = f.name.substr(prefix.size());
    // Keeps the first component after the prefix, so with "sub", "sub/nested.txt" gives
    // "nested.txt" and with "" it gives "sub". The set drops repeats and sorts.
    entries.emplace(rest.substr(0, rest.find('/')));
  }
  return {entries.begin(), entries.end()};
}

}  // namespace embed
