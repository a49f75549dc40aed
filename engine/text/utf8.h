// UTF-8 to code points, for laying out text.
#pragma once

#include <string_view>
#include <vector>

namespace text {

// Each malformed, overlong or surrogate sequence becomes one U+FFFD.
std::vector<char32_t> DecodeUtf8(std::string_view s);

}  // namespace text
