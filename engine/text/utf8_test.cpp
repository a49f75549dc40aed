/*
 * Table-driven tests of DecodeUtf8, where each Case pairs input bytes with the code points
 * expected. The first test covers typical valid and malformed input. The second probes both edges
 * of every well-formed byte range and appends a 'z' to each case, so a decoder that eats a byte
 * too many or too few shows up.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace text {
namespace {

struct Case {
  const char* label;
  std::string in;
  std::u32string want;
};

// The case's bytes decoded, with the ASCII text `after` them, which must
// come out as it went in.
void ExpectDecoded(const Case& c, std::string_view after = "") {
  // The ASCII tail is appended to the input and to the expectation alike, so the check also proves
  // decoding resumes at the right byte: "\xC2" with "z" must give U+FFFD, then 'z'.
  const std::vector<char32_t> got = DecodeUtf8(c.in + std::string(after));
  EXPECT_EQ(std::u32string(got.begin(), got.end()), c.want + std::u32string(after.begin(), after.end())) << c.label;
}

TEST(DecodeUtf8, ValidAndMalformedSequences) {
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
  for (const Case& c : cases) ExpectDecoded(c);
}

// Each range of the well-formed byte sequences from both sides: its first
// and last sequence decode, the sequence just beyond it is one U+FFFD. A
// "z" follows each case, so that a sequence taking a byte too many or too
// few shows.
TEST(DecodeUtf8, EachWellFormedRangeFromBothSides) {
  const Case cases[] = {
      {"U+0000", std::string(1, '\0'), std::u32string(1, U'\0')},
      {"U+007F", "\x7F", U"\u007F"},
      {"continuation 80 alone", "\x80", U"\uFFFD"},
      {"continuation BF alone", "\xBF", U"\uFFFD"},
      {"C0 80: overlong U+0000", "\xC0\x80", U"\uFFFD"},
      {"C1 BF: overlong U+007F", "\xC1\xBF", U"\uFFFD"},
      {"U+0080", "\xC2\x80", U"\u0080"},
      {"U+07FF", "\xDF\xBF", U"\u07FF"},
      {"C2 7F: second byte below 80", "\xC2\x7F", U"\uFFFD\u007F"},
      {"C2 C0: second byte above BF", "\xC2\xC0\x80", U"\uFFFD\uFFFD"},
      {"E0 9F BF: overlong U+07FF", "\xE0\x9F\xBF", U"\uFFFD"},
      {"U+0800", "\xE0\xA0\x80", U"\u0800"},
      {"U+0FFF", "\xE0\xBF\xBF", U"\u0FFF"},
      {"U+1000", "\xE1\x80\x80", U"\u1000"},
      {"U+CFFF", "\xEC\xBF\xBF", U"\uCFFF"},
      {"U+D000", "\xED\x80\x80", U"\uD000"},
      {"U+D7FF", "\xED\x9F\xBF", U"\uD7FF"},
      {"ED A0 80: surrogate D800", "\xED\xA0\x80", U"\uFFFD"},
      {"ED BF BF: surrogate DFFF", "\xED\xBF\xBF", U"\uFFFD"},
      {"U+E000", "\xEE\x80\x80", U"\uE000"},
      {"U+FFFF", "\xEF\xBF\xBF", U"\uFFFF"},
      {"E1 80 7F: third byte below 80", "\xE1\x80\x7F", U"\uFFFD\u007F"},
      {"F0 8F BF BF: overlong U+FFFF", "\xF0\x8F\xBF\xBF", U"\uFFFD"},
      {"U+10000", "\xF0\x90\x80\x80", U"\U00010000"},
      {"U+3FFFF", "\xF0\xBF\xBF\xBF", U"\U0003FFFF"},
      {"U+40000", "\xF1\x80\x80\x80", U"\U00040000"},
      {"U+FFFFF", "\xF3\xBF\xBF\xBF", U"\U000FFFFF"},
      {"U+100000", "\xF4\x80\x80\x80", U"\U00100000"},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {"F4 90 80 80: U+110000", "\xF4\x90\x80\x80", U"\uFFFD"},
      {"F5 80 80 80: beyond F4", "\xF5\x80\x80\x80", U"\uFFFD"},
      {"F7 BF BF BF: beyond F4", "\xF7\xBF\xBF\xBF", U"\uFFFD"},
      {"F8: no lead", "\xF8", U"\uFFFD"},
      {"FF: no lead", "\xFF", U"\uFFFD"},
      {"C2 cut", "\xC2", U"\uFFFD"},
      {"E0 A0 cut", "\xE0\xA0", U"\uFFFD"},
      {"F0 90 80 cut", "\xF0\x90\x80", U"\uFFFD"},
      {"F4 8F BF cut by a lead", "\xF4\x8F\xBF\xC2\x80", U"\uFFFD\u0080"},
      {"U+0080 then a stray continuation", "\xC2\x80\x80", U"\u0080\uFFFD"},
      {"U+10FFFF then a stray continuation", "\xF4\x8F\xBF\xBF\xBF", U"\U0010FFFF\uFFFD"},
  };
  for (const Case& c : cases) ExpectDecoded(c, "z");
}

}  // namespace
}  // namespace text
