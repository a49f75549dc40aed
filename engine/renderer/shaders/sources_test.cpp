/*
 * Checks the shared shader library: the built-in chunk names and program pairs, and that every
 * chunk ends in a line break. It also checks that unknown names give empty values, that additions
 * replace by name, and that AddProgram aborts on a missing or empty stage source. The tests change
 * the one process-wide library, so entries they add stay for later tests.
 */
#include "renderer/shaders/sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Takes its argument by value and returns it sorted, since the library lists names in
// unordered-map order.
std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Library, HoldsTheBuiltInChunksSourcesAndPrograms) {
  EXPECT_EQ(sorted(shaders::Includes()),
            (std::vector<std::string>{"attributes", "bones_vertex", "bones_vertex_declaration", "lights", "material",
                                      "morphtarget_vertex", "morphtarget_vertex2", "morphtarget_vertex_declaration",
                                      "morphtarget_vertex_declaration2", "phong_model"}));

  struct Case {
    const char* program;
    const char* vertex;
    const char* fragment;
  };
  // The same five pairs as the library's built-in programs; each must name two sources with text.
  const Case cases[] = {
      {"basic", "basic_vertex", "basic_fragment"},          {"panel", "panel_vertex", "panel_fragment"},
      {"physical", "physical_vertex", "physical_fragment"}, {"point", "point_vertex", "point_fragment"},
      {"standard", "standard_vertex", "standard_fragment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const shaders::ProgramInfo info = shaders::GetProgramInfo(c.program);
    EXPECT_EQ(info.Vertex, c.vertex);
    EXPECT_EQ(info.Fragment, c.fragment);
    EXPECT_EQ(info.Geometry, "");
    EXPECT_FALSE(shaders::ShaderSource(c.vertex).empty());
    EXPECT_FALSE(shaders::ShaderSource(c.fragment).empty());
  }
  const auto programs = shaders::Programs();
  for (const Case& c : cases) EXPECT_NE(std::find(programs.begin(), programs.end(), c.program), programs.end());
  // Five programs with two distinct stage names each give at least ten sources.
  EXPECT_GE(shaders::Shaders().size(), 10u);
}

// The white space after a directive goes with it: a chunk that did not end
// its last line would run into the including text's next line.
TEST(Library, ChunksEndWithALineBreak) {
  for (const std::string& name : shaders::Includes()) {
    SCOPED_TRACE(name);
    const std::string text = shaders::IncludeSource(name);
    // back() needs a non-empty string, so an empty chunk stops the case here.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
  }
}

TEST(Library, UnknownNamesGiveEmptyEntries) {
  EXPECT_EQ(shaders::IncludeSource("nope"), "");
  EXPECT_EQ(shaders::ShaderSource("nope"), "");
  const shaders::ProgramInfo info = shaders::GetProgramInfo("nope");
  EXPECT_EQ(info.Vertex + info.Fragment + info.Geometry, "");
}

TEST(Library, AddsAndReplacesSourcesAndPrograms) {
  shaders::AddShader("test_vertex", "void main() {}\n");
  shaders::AddShader("test_fragment", "first\n");
  shaders::AddShader("test_fragment", "second\n");
  EXPECT_EQ(shaders::ShaderSource("test_fragment"), "second\n");

  // Registers with both sources present; the second call replaces it, pointing at a built-in
  // fragment source.
  shaders::AddProgram("test", "test_vertex", "test_fragment");
  shaders::AddProgram("test", "test_vertex", "basic_fragment");
  const shaders::ProgramInfo info = shaders::GetProgramInfo("test");
  EXPECT_EQ(info.Vertex, "test_vertex");
  EXPECT_EQ(info.Fragment, "basic_fragment");
  EXPECT_EQ(info.Geometry, "");
}

TEST(LibraryDeathTest, ProgramsNeedBothSources) {
  // Registered with empty text, which AddProgram treats as missing.
  shaders::AddShader("empty_source", "");
  struct Case {
    const char* vertex;
    const char* fragment;
    const char* message;
  };
  const Case cases[] = {
      {"nope", "basic_fragment", "Invalid vertex shader name"},
      {"empty_source", "basic_fragment", "Invalid vertex shader name"},
      {"nope", "nope", "Invalid vertex shader name"},  // the vertex name is tested first
      {"basic_vertex", "nope", "Invalid fragment shader name"},
      {"basic_vertex", "empty_source", "Invalid fragment shader name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.vertex) + " " + c.fragment);
    // Each call runs in a child process, so the parent's library never gains "broken".
    EXPECT_DEATH(shaders::AddProgram("broken", c.vertex, c.fragment), c.message);
  }
}

}  // namespace
