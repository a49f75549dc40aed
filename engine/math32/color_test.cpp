/*
 * Tests the named-colour lookup through NewColor: case folding, exact components for a sample of
 * names including paired aliases, rejection of near-miss and excluded names, and a sweep over the
 * whole table from named_colors.h looked up in upper case; MultiplyScalar is checked on its own.
 */
#include "math32/color.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "math32/named_colors.h"

namespace math32 {
namespace {

// ASSERT_TRUE returns from this helper, not from the test, when the lookup is empty, so the
// component checks never read an empty optional.
void ExpectColor(const std::optional<Color>& c, float r, float g, float b) {
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->R, r);
  EXPECT_EQ(c->G, g);
  EXPECT_EQ(c->B, b);
}

TEST(Color, NewColorIgnoresCase) {
  for (const char* name : {"white", "WHITE", "WhItE"}) {
    SCOPED_TRACE(name);
    ExpectColor(NewColor(name), 1, 1, 1);
  }
}

TEST(Color, NamedValuesAreThreeDecimalFractionsOf255) {
  struct Case {
    const char* name;
    float r, g, b;
  };
  const Case cases[] = {
      {"gray", 0.502f, 0.502f, 0.502f},      {"grey", 0.502f, 0.502f, 0.502f},
      {"aliceblue", 0.941f, 0.973f, 1},      {"black", 0, 0, 0},
      {"linen", 0.98f, 0.941f, 0.902f},      {"darkred", 0.545f, 0, 0},
      {"DarkSlateGrey", 0.184f, 0.31f, 0.31f}, {"yellowgreen", 0.604f, 0.804f, 0.196f},
      {"aqua", 0, 1, 1},                     {"cyan", 0, 1, 1},
      {"fuchsia", 1, 0, 1},                  {"magenta", 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectColor(NewColor(c.name), c.r, c.g, c.b);
  }
}

TEST(Color, UnknownNamesGiveNoColour) {
  // Near misses on both sides of real names: a prefix, extra letters, a trailing space, the empty
  // name, and the one keyword the lookup leaves out.
  for (const char* name : {"rebeccapurple", "", "whit", "whitesmokes", "white ", "lightgoldenrodyellowish"}) {
    EXPECT_FALSE(NewColor(name).has_value()) << '"' << name << '"';
  }
}

TEST(Color, EveryTableEntryIsFoundUnderItsUpperCaseName) {
  // Pins the table length, so an added or dropped entry fails here instead of slipping through the
  // loop below.
  ASSERT_EQ(NamedColors().size(), 147u);
  for (const NamedColor& entry : NamedColors()) {
    std::string upper(entry.Name);
    // The cast to unsigned char keeps std::toupper defined for bytes above 127.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const auto found = NewColor(upper);
    ASSERT_TRUE(found.has_value()) << upper;
    EXPECT_EQ(found->R, entry.Value.R) << upper;
    EXPECT_EQ(found->G, entry.Value.G) << upper;
    EXPECT_EQ(found->B, entry.Value.B) << upper;
  }
}

TEST(Color, MultiplyScalar) {
  Color c{1, 0.5f, 0};
  c.MultiplyScalar(0.5f);
  EXPECT_EQ(c.R, 0.5f);
  EXPECT_EQ(c.G, 0.25f);
  EXPECT_EQ(c.B, 0);
}

}  // namespace
}  // namespace math32
