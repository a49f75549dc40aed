/*
 * Holds the named colours as a compile-time table sorted by name and looks names up in it. While
 * the table is built, each entry's 8-bit channels become fractions of 255 rounded to three
 * decimals. Static asserts check the count, the order, the rounding and the longest name. NewColor
 * lowercases the name into a fixed buffer and binary-searches the table, so a lookup allocates
 * nothing and ignores ASCII case.
 */
#include <algorithm>
#include <array>

#include "math32/color.h"
#include "math32/named_colors.h"

namespace math32 {

namespace {

// An 8-bit sRGB value as a fraction of 255 rounded to three decimals (128 →
// 0.502); the division of exact integers rounds to the nearest float.
constexpr float Component(int value) {
  // Adding 255, half of 510, before the integer division rounds to the nearest thousandth: 1 gives
  // 2255 / 510 = 4, so 0.004 for 1/255.
  const int thousandths = (value * 2000 + 255) / 510;
  return static_cast<float>(thousandths) / 1000.0f;
}

// Each channel is rounded by Component, so Rgb(128, 128, 128) becomes (0.502, 0.502, 0.502).
constexpr Color Rgb(int r, int g, int b) { return Color{Component(r), Component(g), Component(b)}; }

// Constant-initialised, so it is ready before any code runs and never changes.
constexpr std::array kNamedColors = {
    NamedColor{"aliceblue", Rgb(240, 248, 255)},
    NamedColor{"antiquewhite", Rgb(250, 235, 215)},
    NamedColor{"aqua", Rgb(0, 255, 255)},
    NamedColor{"aquamarine", Rgb(127, 255, 212)},
    NamedColor{"azure", Rgb(240, 255, 255)},
    NamedColor{"beige", Rgb(245, 245, 220)},
    NamedColor{"bisque", Rgb(255, 228, 196)},
    NamedColor{"black", Rgb(0, 0, 0)},
    NamedColor{"blanchedalmond", Rgb(255, 235, 205)},
    NamedColor{"blue", Rgb(0, 0, 255)},
    NamedColor{"blueviolet", Rgb(138, 43, 226)},
    NamedColor{"brown", Rgb(165, 42, 42)},
    NamedColor{"burlywood", Rgb(222, 184, 135)},
    NamedColor{"cadetblue", Rgb(95, 158, 160)},
    NamedColor{"chartreuse", Rgb(127, 255, 0)},
    NamedColor{"chocolate", Rgb(210, 105, 30)},
    NamedColor{"coral", Rgb(255, 127, 80)},
    NamedColor{"cornflowerblue", Rgb(100, 149, 237)},
    NamedColor{"cornsilk", Rgb(255, 248, 220)},
    NamedColor{"crimson", Rgb(220, 20, 60)},
    NamedColor{"cyan", Rgb(0, 255, 255)},
    NamedColor{"darkblue", Rgb(0, 0, 139)},
    NamedColor{"darkcyan", Rgb(0, 139, 139)},
    NamedColor{"darkgoldenrod", Rgb(184, 134, 11)},
    NamedColor{"darkgray", Rgb(169, 169, 169)},
    NamedColor{"darkgreen", Rgb(0, 100, 0)},
    NamedColor{"darkgrey", Rgb(169, 169, 169)},
    NamedColor{"darkkhaki", Rgb(189, 183, 107)},
    NamedColor{"darkmagenta", Rgb(139, 0, 139)},
    NamedColor{"darkolivegreen", Rgb(85, 107, 47)},
    NamedColor{"darkorange", Rgb(255, 140, 0)},
    NamedColor{"darkorchid", Rgb(153, 50, 204)},
    NamedColor{"darkred", Rgb(139, 0, 0)},
    NamedColor{"darksalmon", Rgb(233, 150, 122)},
    NamedColor{"darkseagreen", Rgb(143, 188, 143)},
    NamedColor{"darkslateblue", Rgb(72, 61, 139)},
    NamedColor{"darkslategray", Rgb(47, 79, 79)},
    NamedColor{"darkslategrey", Rgb(47, 79, 79)},
    NamedColor{"darkturquoise", Rgb(0, 206, 209)},
    NamedColor{"darkviolet", Rgb(148, 0, 211)},
    NamedColor{"deeppink", Rgb(255, 20, 147)},
    NamedColor{"deepskyblue", Rgb(0, 191, 255)},
    NamedColor{"dimgray", Rgb(105, 105, 105)},
    NamedColor{"dimgrey", Rgb(105, 105, 105)},
    NamedColor{"dodgerblue", Rgb(30, 144, 255)},
    NamedColor{"firebrick", Rgb(178, 34, 34)},
    NamedColor{"floralwhite", Rgb(255, 250, 240)},
    NamedColor{"forestgreen", Rgb(34, 139, 34)},
    NamedColor{"fuchsia", Rgb(255, 0, 255)},
    NamedColor{"gainsboro", Rgb(220, 220, 220)},
    NamedColor{"ghostwhite", Rgb(248, 248, 255)},
    NamedColor{"gold", Rgb(255, 215, 0)},
    NamedColor{"goldenrod", Rgb(218, 165, 32)},
    NamedColor{"gray", Rgb(128, 128, 128)},
    NamedColor{"green", Rgb(0, 128, 0)},
    NamedColor{"greenyellow", Rgb(173, 255, 47)},
    NamedColor{"grey", Rgb(128, 128, 128)},
    NamedColor{"honeydew", Rgb(240, 255, 240)},
    NamedColor{"hotpink", Rgb(255, 105, 180)},
    NamedColor{"indianred", Rgb(205, 92, 92)},
    NamedColor{"indigo", Rgb(75, 0, 130)},
    NamedColor{"ivory", Rgb(255, 255, 240)},
    NamedColor{"khaki", Rgb(240, 230, 140)},
    NamedColor{"lavender", Rgb(230, 230, 250)},
    NamedColor{"lavenderblush", Rgb(255, 240, 245)},
    NamedColor{"lawngreen", Rgb(124, 252, 0)},
    NamedColor{"lemonchiffon", Rgb(255, 250, 205)},
    NamedColor{"lightblue", Rgb(173, 216, 230)},
    NamedColor{"lightcoral", Rgb(240, 128, 128)},
    NamedColor{"lightcyan", Rgb(224, 255, 255)},
    NamedColor{"lightgoldenrodyellow", Rgb(250, 250, 210)},
    NamedColor{"lightgray", Rgb(211, 211, 211)},
    NamedColor{"lightgreen", Rgb(144, 238, 144)},
    NamedColor{"lightgrey", Rgb(211, 211, 211)},
    NamedColor{"lightpink", Rgb(255, 182, 193)},
    NamedColor{"lightsalmon", Rgb(255, 160, 122)},
    NamedColor{"lightseagreen", Rgb(32, 178, 170)},
    NamedColor{"lightskyblue", Rgb(135, 206, 250)},
    NamedColor{"lightslategray", Rgb(119, 136, 153)},
    NamedColor{"lightslategrey", Rgb(119, 136, 153)},
    NamedColor{"lightsteelblue", Rgb(176, 196, 222)},
    NamedColor{"lightyellow", Rgb(255, 255, 224)},
    NamedColor{"lime", Rgb(0, 255, 0)},
    NamedColor{"limegreen", Rgb(50, 205, 50)},
    NamedColor{"linen", Rgb(250, 240, 230)},
    NamedColor{"magenta", Rgb(255, 0, 255)},
    NamedColor{"maroon", Rgb(128, 0, 0)},
    NamedColor{"mediumaquamarine", Rgb(102, 205, 170)},
    NamedColor{"mediumblue", Rgb(0, 0, 205)},
    NamedColor{"mediumorchid", Rgb(186, 85, 211)},
    NamedColor{"mediumpurple", Rgb(147, 112, 219)},
    NamedColor{"mediumseagreen", Rgb(60, 179, 113)},
    NamedColor{"mediumslateblue", Rgb(123, 104, 238)},
    NamedColor{"mediumspringgreen", Rgb(0, 250, 154)},
    NamedColor{"mediumturquoise", Rgb(72, 209, 204)},
    NamedColor{"mediumvioletred", Rgb(199, 21, 133)},
    NamedColor{"midnightblue", Rgb(25, 25, 112)},
    NamedColor{"mintcream", Rgb(245, 255, 250)},
    NamedColor{"mistyrose", Rgb(255, 228, 225)},
    NamedColor{"moccasin", Rgb(255, 228, 181)},
    NamedColor{"navajowhite", Rgb(255, 222, 173)},
    NamedColor{"navy", Rgb(0, 0, 128)},
    NamedColor{"oldlace", Rgb(253, 245, 230)},
    NamedColor{"olive", Rgb(128, 128, 0)},
    NamedColor{"olivedrab", Rgb(107, 142, 35)},
    NamedColor{"orange", Rgb(255, 165, 0)},
    NamedColor{"orangered", Rgb(255, 69, 0)},
    NamedColor{"orchid", Rgb(218, 112, 214)},
    NamedColor{"palegoldenrod", Rgb(238, 232, 170)},
    NamedColor{"palegreen", Rgb(152, 251, 152)},
    NamedColor{"paleturquoise", Rgb(175, 238, 238)},
    NamedColor{"palevioletred", Rgb(219, 112, 147)},
    NamedColor{"papayawhip", Rgb(255, 239, 213)},
    NamedColor{"peachpuff", Rgb(255, 218, 185)},
    NamedColor{"peru", Rgb(205, 133, 63)},
    NamedColor{"pink", Rgb(255, 192, 203)},
    NamedColor{"plum", Rgb(221, 160, 221)},
    NamedColor{"powderblue", Rgb(176, 224, 230)},
    NamedColor{"purple", Rgb(128, 0, 128)},
    NamedColor{"red", Rgb(255, 0, 0)},
    NamedColor{"rosybrown", Rgb(188, 143, 143)},
    NamedColor{"royalblue", Rgb(65, 105, 225)},
    NamedColor{"saddlebrown", Rgb(139, 69, 19)},
    NamedColor{"salmon", Rgb(250, 128, 114)},
    NamedColor{"sandybrown", Rgb(244, 164, 96)},
    NamedColor{"seagreen", Rgb(46, 139, 87)},
    NamedColor{"seashell", Rgb(255, 245, 238)},
    NamedColor{"sienna", Rgb(160, 82, 45)},
    NamedColor{"silver", Rgb(192, 192, 192)},
    NamedColor{"skyblue", Rgb(135, 206, 235)},
    NamedColor{"slateblue", Rgb(106, 90, 205)},
    NamedColor{"slategray", Rgb(112, 128, 144)},
    NamedColor{"slategrey", Rgb(112, 128, 144)},
    NamedColor{"snow", Rgb(255, 250, 250)},
    NamedColor{"springgreen", Rgb(0, 255, 127)},
    NamedColor{"steelblue", Rgb(70, 130, 180)},
    NamedColor{"tan", Rgb(210, 180, 140)},
    NamedColor{"teal", Rgb(0, 128, 128)},
    NamedColor{"thistle", Rgb(216, 191, 216)},
    NamedColor{"tomato", Rgb(255, 99, 71)},
    NamedColor{"turquoise", Rgb(64, 224, 208)},
    NamedColor{"violet", Rgb(238, 130, 238)},
    NamedColor{"wheat", Rgb(245, 222, 179)},
    NamedColor{"white", Rgb(255, 255, 255)},
    NamedColor{"whitesmoke", Rgb(245, 245, 245)},
    NamedColor{"yellow", Rgb(255, 255, 0)},
    NamedColor{"yellowgreen", Rgb(154, 205, 50)},
};

// Plain character order of string_view; the table must follow it, and lookups are lowercased first
// to meet its all-lowercase names.
constexpr bool ByName(const NamedColor& a, const NamedColor& b) { return a.Name < b.Name; }

// Adding or removing an entry means updating this count.
static_assert(kNamedColors.size() == 147);
// The lower_bound in NewColor relies on this order; an entry out of place fails the build.
static_assert(std::is_sorted(kNamedColors.begin(), kNamedColors.end(), ByName));
// Spot checks of the rounding at the middle and at both ends of the range.
static_assert(Component(128) == 0.502f && Component(255) == 1.0f && Component(0) == 0.0f);

// Sizes NewColor's stack buffer; the check below keeps every table name within it.
constexpr std::size_t kLongestName = 20;  // "lightgoldenrodyellow"
// Evaluated at compile time, so a longer name added to the table fails the build here rather than
// at lookup.
static_assert(std::all_of(kNamedColors.begin(), kNamedColors.end(),
                          [](const NamedColor& c) { return c.Name.size() <= kLongestName; }));

// ASCII letters only, independent of locale; other bytes pass through unchanged and then match no
// name.
char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// A view of the constexpr table, valid for the whole run.
std::span<const NamedColor> NamedColors() { return kNamedColors; }

// Case-insensitive lookup: "AliceBlue" lowercases to "aliceblue" and is found; an unknown or
// over-long name gives nullopt.
std::optional<Color> NewColor(std::string_view name) {
  // A longer name cannot be in the table and would not fit the buffer, so it is refused before
  // copying.
  if (name.size() > kLongestName) return std::nullopt;
  // Left uninitialised: only the first name.size() characters are written and read.
  std::array<char, kLongestName> buffer;
  std::transform(name.begin(), name.end(), buffer.begin(), ToLower);
  // The key's colour is left default, as ByName compares names only.
  const NamedColor key{std::string_view(buffer.data(), name.size()), {}};
  // Binary search over the 147 sorted entries, about eight comparisons.
  const auto found = std::lower_bound(kNamedColors.begin(), kNamedColors.end(), key, ByName);
  // lower_bound gives the first entry not below the key, so a prefix such as "alice" lands on
  // "aliceblue" and is refused by the equality test.
  if (found == kNamedColors.end() || found->Name != key.Name) return std::nullopt;
  // Aliases such as "gray" and "grey" are separate entries with equal values.
  return found->Value;
}

}  // namespace math32
