/*
 * Decodes UTF-8 into code points, using a four-row table for the lead byte. The lead's row gives
 * its payload bits, how many continuation bytes follow, and the least code point that length may
 * encode. A bad lead, missing continuations, an overlong form, a surrogate or a value above
 * U+10FFFF each become one U+FFFD.
 */
#include "text/utf8.h"

namespace text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct LeadByte {
  unsigned char mask, value;  // lead & mask == value
  unsigned char payload;      // the lead's bits of the code point
  int continuation;
  char32_t min;  // smallest code point this length may encode
};

constexpr LeadByte kLeads[] = {
    {0x80, 0x00, 0x7F, 0, 0},
    {0xE0, 0xC0, 0x1F, 1, 0x80},
    {0xF0, 0xE0, 0x0F, 2, 0x800},
    {0xF8, 0xF0, 0x07, 3, 0x10000},
};

const LeadByte* KindOf(unsigned char lead) {
  for (const LeadByte& l : kLeads) {
    if ((lead & l.mask) == l.value) return &l;
  }
  return nullptr;  // a continuation byte or 0xF8..0xFF
}

}  // namespace

std::vector<char32_t> DecodeUtf8(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<unsigned char>(s[i]);
    const LeadByte* kind = KindOf(lead);
    char32_t cp = kind ? lead & kind->payload : 0;
    int n = 0;
    // Stops at the first byte that is not 10xxxxxx, so a cut sequence consumes only its good bytes
    // and the next byte starts afresh: E2 82 7A gives U+FFFD, then 'z'.
    while (kind && n < kind->continuation && i + 1 + n < s.size() &&
           (static_cast<unsigned char>(s[i + 1 + n]) & 0xC0) == 0x80) {
      cp = cp << 6 | (static_cast<unsigned char>(s[i + 1 + n]) & 0x3F);
      ++n;
    }
    const bool valid = kind && n == kind->continuation && cp >= kind->min && cp <= 0x10FFFF &&
                       !(cp >= 0xD800 && cp <= 0xDFFF);
    out.push_back(valid ? cp : kReplacement);
    i += 1 + n;
  }
  return out;
}

}  // namespace text
