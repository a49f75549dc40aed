/*
 * Serves built-in files. readAsset maps a name, with backslashes turned to slashes, to an entry of
 * kBuiltins. getBuiltin reads that entry's gzip payload from the given store, and bindataRead
 * inflates it. The bytes are paired with file information that carries the entry's modification
 * time. Asset and MustAsset run this path on Store(), so every call inflates again into a new
 * buffer.
 */
#include "gui/assets/assets.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <string>

#include "assets_payloads.h"
#include "gui/assets/bindata.h"
#include "util/panic.h"

namespace assets {
namespace {

struct builtin {
  std::string_view name;
  int64_t modTime;  // Unix seconds
};

// Lookup compares names exactly. An entry whose payload the store lacks fails with the store's
// error, which readAsset wraps.
constexpr builtin kBuiltins[] = {
    {"fonts/FreeMono.ttf", 1531061651},
    {"fonts/FreeSans.ttf", 1531061651},
    {"fonts/FreeSansBold.ttf", 1531061651},
    {"fonts/MaterialIcons-Regular.ttf", 1531061651},
    {"cursors/diag1.png", 1532891232},
    {"cursors/diag2.png", 1532891217},
};

const builtin* findBuiltin(std::string_view name) {
  const auto it = std::find_if(std::begin(kBuiltins), std::end(kBuiltins),
                               [&](const builtin& b) { return b.name == name; });
  return it == std::end(kBuiltins) ? nullptr : it;
}

// The name in double quotes, with quotes, backslashes and unprintable bytes escaped.
std::string quote(std::string_view s) {
  // For example, a"b becomes "a\"b", and a byte 0x01 becomes \x01 inside the quotes.
  std::string q = "\"";
  for (const unsigned char c : s) {
    if (c == '"' || c == '\\') {
      q += '\\';
      q += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      q += util::Sprintf("\\x%02x", c);
    } else {
      q += static_cast<char>(c);
    }
  }
  return q + "\"";
}

util::Error readError(std::string_view name, std::string_view why) {
  return util::Error{"Read " + quote(name) + ": " + std::string(why)};
}

// A gzip-only inflate stream, ended on every path.
class Inflater {
 public:
  // 16 + MAX_WBITS makes zlib expect only a gzip header and trailer. started_ keeps the destructor
  // from ending a stream that never began.
  Inflater() { started_ = inflateInit2(&z_, 16 + MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (started_) inflateEnd(&z_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool started() const { return started_; }
  z_stream& stream() { return z_; }

 private:
  z_stream z_{};
  bool started_ = false;
};

constexpr size_t kMinGrowth = 64 * 1024;

util::Result<asset> getBuiltin(const embed::Store& payloads, const builtin& file) {
  auto payload = payloads.ReadFile(file.name);
  if (!payload) return payload.error();
  auto bytes = bindataRead(*payload, file.name);
  if (!bytes) return bytes.error();
  const auto size = static_cast<int64_t>(bytes->size());
  return asset{std::move(*bytes), bindataFileInfo(std::string(file.name), size, file.modTime)};
}

}  // namespace

util::Result<std::vector<uint8_t>> bindataRead(std::span<const uint8_t> data, std::string_view name) {
  if (data.size() > UINT_MAX) return readError(name, "payload too large");
  Inflater inflater;
  if (!inflater.started()) return readError(name, "cannot start inflating");
  z_stream& z = inflater.stream();
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());

  std::vector<uint8_t> out;
  size_t used = 0;
  for (;;) {
    // The buffer grows only when full, by its own size but at least kMinGrowth: 0, 65536, 131072,
    // 262144 bytes and so on.
    if (used == out.size()) out.resize(used + std::max(used, kMinGrowth));
    // avail_in and avail_out are uInt, so each call can be offered at most UINT_MAX bytes of room.
    const size_t room = std::min<size_t>(out.size() - used, UINT_MAX);
    z.next_out = out.data() + used;
    z.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&z, Z_NO_FLUSH);
    // avail_out is what inflate left unfilled, so the difference is what it wrote.
    used += room - z.avail_out;
    if (rc == Z_STREAM_END) {
      // Bytes after a member's trailer are read as a new gzip header, so trailing garbage fails
      // rather than being ignored.
      if (z.avail_in == 0) break;
      inflateReset(&z);  // another gzip member follows
    } else if (rc == Z_BUF_ERROR && z.avail_in == 0) {
      return readError(name, "unexpected EOF");
    } else if (rc != Z_OK) {
      return readError(name, z.msg != nullptr ? z.msg : zError(rc));
    }
  }
  out.resize(used);
  return out;
}

util::Result<asset> readAsset(const embed::Store& payloads, std::string_view name) {
  std::string key(name);
  std::replace(key.begin(), key.end(), '\\', '/');
  const builtin* file = findBuiltin(key);
  if (file == nullptr) return util::Error{"Asset " + std::string(name) + " not found"};
  auto got = getBuiltin(payloads, *file);
  if (!got) return util::Error{"Asset " + std::string(name) + " can't read by error: " + got.error().message};
  return got;
}

util::Result<std::vector<uint8_t>> Asset(std::string_view name) {
  auto got = readAsset(Store(), name);
  if (!got) return got.error();
  return std::move(got->bytes);
}

std::vector<uint8_t> MustAsset(std::string_view name) {
  auto bytes = Asset(name);
  if (!bytes) {
    // %.*s takes the length because name need not end in a null.
    util::Panic("asset: Asset(%.*s): %s", static_cast<int>(name.size()), name.data(), bytes.error().message.c_str());
  }
  return std::move(*bytes);
}

}  // namespace assets
