/*
 * Tests three helpers that need no drawing: FormatSource numbers every line of a shader source,
 * ShaderTypeName names the vertex, fragment and geometry stages, and ShaderDefines merges and
 * compares define sets. Each test is table-driven, and each case prints its input when it fails.
 */
#include "gls/program.h"

#include <gtest/gtest.h>

#include "gls/shaderdefines.h"

namespace {

// n lines of "l\n"; because the source ends in a newline, its listing has n+1 numbered lines, the
// last one empty.
std::string Lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "l\n";
  return s;
}

// Even the empty source gets a "1:" line, "\r" stays in the text, and "%" is copied literally
// rather than read as a format.
TEST(FormatSource, NumbersEveryLineToTheWidthOfTheLastNumber) {
  const struct {
    std::string source;
    std::string listing;
  } cases[] = {
      {"", "1:\n"},
      {"a\nb\n", "1:a\n2:b\n3:\n"},
      {"a\r\nb\n", "1:a\r\n2:b\n3:\n"},
      {"a\n\nb\n", "1:a\n2:\n3:b\n4:\n"},
      {"a\nunterminated", "1:a\n2:unterminated\n3:\n"},
      {"100% %s\n", "1:100% %s\n2:\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(gls::FormatSource(c.source), c.listing) << c.source;

  // Lines(8) lists 9 lines, so one digit is enough; Lines(9) lists 10, so every number is padded
  // to two digits ("01:"); Lines(99) lists 100, so the padding is three.
  const std::string eight = gls::FormatSource(Lines(8));
  EXPECT_EQ(eight.substr(0, 4), "1:l\n");
  EXPECT_EQ(eight.substr(eight.size() - 3), "9:\n");
  const std::string nine = gls::FormatSource(Lines(9));
  EXPECT_EQ(nine.substr(0, 5), "01:l\n");
  EXPECT_EQ(nine.substr(nine.size() - 4), "10:\n");
  const std::string ninetyNine = gls::FormatSource(Lines(99));
  EXPECT_EQ(ninetyNine.substr(0, 6), "001:l\n");
  EXPECT_EQ(ninetyNine.substr(ninetyNine.size() - 5), "100:\n");
}

TEST(ShaderTypeName, NamesTheThreeStages) {
  EXPECT_STREQ(gls::ShaderTypeName(GL_VERTEX_SHADER), "Vertex Shader");
  EXPECT_STREQ(gls::ShaderTypeName(GL_FRAGMENT_SHADER), "Fragment Shader");
  EXPECT_STREQ(gls::ShaderTypeName(GL_GEOMETRY_SHADER), "Geometry Shader");
  // A stage outside the three gets the empty name.
  EXPECT_STREQ(gls::ShaderTypeName(GL_COMPUTE_SHADER), "");
}

TEST(ShaderDefines, AddReplacesAndEqualsComparesNamesAndValues) {
  auto defines = gls::NewShaderDefines();
  defines.Add(gls::ShaderDefines{{{"LIGHTS", "1"}, {"FOG", ""}}});
  defines.Add(gls::ShaderDefines{{{"LIGHTS", "2"}, {"BONES", "4"}}});
  // LIGHTS takes the later value 2, FOG is kept and BONES is added.
  EXPECT_EQ(defines, (gls::ShaderDefines{{{"LIGHTS", "2"}, {"FOG", ""}, {"BONES", "4"}}}));

  const gls::ShaderDefines base{{{"A", "1"}, {"B", "2"}}};
  const struct {
    gls::ShaderDefines other;
    bool equal;
  } cases[] = {
      {{{{"B", "2"}, {"A", "1"}}}, true},
      {{{{"A", "1"}}}, false},
      {{{{"A", "1"}, {"B", "3"}}}, false},
      {{{{"A", "1"}, {"C", "2"}}}, false},
      {{{{"A", "1"}, {"B", "2"}, {"C", "3"}}}, false},
  };
  // Both directions are checked, so a set that holds only part of the other is never reported
  // equal.
  for (const auto& c : cases) {
    EXPECT_EQ(base.Equals(c.other), c.equal);
    EXPECT_EQ(c.other.Equals(base), c.equal);
  }
  EXPECT_TRUE(gls::NewShaderDefines().Equals(gls::NewShaderDefines()));
}

}  // namespace
