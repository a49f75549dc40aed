#include "text/utf8.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(DecodeUtf8, ValidAndMalformedSequences) {
  struct Case {
    const char* label;
    std::string in;
    std::u32string want;
  };
  const Case cases[] = {
      {"empty", "", U""},
      {"ascii", "Hi!", U"Hi!"},
      {"two to four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00E9\u20AC\U0001F600"},
      {"lone continuation", "a\x80z", U"a\uFFFDz"},
      {"cut sequence then ascii", "\xE2\x82z", U"\uFFFDz"},
      {"cut at the end", "a\xF0\x9F", U"a\uFFFD"},
      {"overlong slash", "\xC0\xAF", U"\uFFFD"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD"},
      {"invalid lead", "\xFF" "a", U"\uFFFDa"},
  };
  for (const Case& c : cases) {
    const std::vector<char32_t> got = DecodeUtf8(c.in);
    EXPECT_EQ(std::u32string(got.begin(), got.end()), c.want) << c.label;
  }
}

}  // namespace
}  // namespace text
