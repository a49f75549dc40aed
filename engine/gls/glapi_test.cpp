// The checked entry points against a fake GL: no display needed.
#include "gls/glapi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

#include "testsupport/child.h"

namespace {

std::deque<GLenum> pendingErrors;
int enableCalls = 0;

GLenum APIENTRY FakeGetError() {
  if (pendingErrors.empty()) return 0;
  const GLenum e = pendingErrors.front();
  pendingErrors.pop_front();
  return e;
}
void APIENTRY FakeEnable(GLenum) { ++enableCalls; }
GLuint APIENTRY FakeCreateProgram() { return 42; }
GLint APIENTRY FakeGetUniformLocation(GLuint, const GLchar*) { return -1; }

void* FakeGetProc(const char* name) {
  const struct {
    const char* name;
    void* proc;
  } procs[] = {
      {"glGetError", reinterpret_cast<void*>(FakeGetError)},
      {"glEnable", reinterpret_cast<void*>(FakeEnable)},
      {"glCreateProgram", reinterpret_cast<void*>(FakeCreateProgram)},
      {"glGetUniformLocation", reinterpret_cast<void*>(FakeGetUniformLocation)},
  };
  for (const auto& p : procs) {
    if (std::strcmp(p.name, name) == 0) return p.proc;
  }
  return nullptr;
}

class Glapi : public ::testing::Test {
 protected:
  void SetUp() override {
    gls::glapiLoadWith(FakeGetProc);
    gls::glapiSetErrorCheck(1);
    pendingErrors.clear();
    enableCalls = 0;
  }
};

TEST_F(Glapi, TableHoldsTheCoreEntryPointsInVersionOrder) {
  ASSERT_EQ(gls::kGlapiEntryPoints, 345);
  const struct {
    int slot;
    const char* name;
  } anchors[] = {{0, "glCullFace"},          {47, "glViewport"},          {48, "glDrawArrays"},
                 {66, "glActiveTexture"},    {103, "glBlendEquationSeparate"}, {196, "glUniformMatrix2x3fv"},
                 {202, "glColorMaski"},      {286, "glDrawArraysInstanced"},  {317, "glBindFragDataLocationIndexed"},
                 {344, "glVertexAttribP4uiv"}};
  for (const auto& a : anchors) EXPECT_STREQ(gls::glapiName(a.slot), a.name);
}

TEST_F(Glapi, ErrorAfterACallPrintsItsTextAndExits) {
  const struct {
    GLenum code;
    const char* text;
  } cases[] = {
      {0x0500, "An unacceptable value is specified for an enumerated argument"},
      {0x0501, "A numeric argument is out of range"},
      {0x0502, "The specified operation is not allowed in the current state"},
      {0x0503, "An attempt has been made to perform an operation that would cause an internal stack to overflow"},
      {0x0504, "An attempt has been made to perform an operation that would cause an internal stack to underflow"},
      {0x0505, "There is not enough memory left to execute the command"},
      {0x0506, "The framebuffer object is not complete"},
      {0x0507, "Unexpected error"},
  };
  for (const auto& c : cases) {
    const auto r = testsupport::RunInChild([&] {
      std::printf("partial");
      pendingErrors.push_back(c.code);
      gls::glEnable(GL_BLEND);
      std::printf("not reached");
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "partial\nGLAPI Error: " + std::string(c.text) + " (" + std::to_string(c.code) +
                            ") calling: glEnable\n");
  }
  EXPECT_STREQ(gls::glapiErrorText(0), "No error");
}

TEST_F(Glapi, ValueReturningWrappersPassTheResultThrough) {
  EXPECT_EQ(gls::glCreateProgram(), 42u);
  EXPECT_EQ(gls::glGetUniformLocation(42, "missing"), -1);
  gls::glEnable(GL_BLEND);
  EXPECT_EQ(enableCalls, 1);
}

TEST_F(Glapi, GetErrorReturnsItsCodeAndChecksOnceMore) {
  pendingErrors = {0x0501};
  EXPECT_EQ(gls::glGetError(), 0x0501u);
  const auto r = testsupport::RunInChild([] {
    pendingErrors = {0x0501, 0x0502};
    gls::glGetError();
  });
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("(1282) calling: glGetError"), std::string::npos) << r.output;
}

TEST_F(Glapi, CheckCanBeSwitchedOff) {
  gls::glapiSetErrorCheck(0);
  pendingErrors = {0x0500};
  gls::glEnable(GL_BLEND);
  EXPECT_EQ(pendingErrors.size(), 1u);
}

TEST_F(Glapi, EmptySlotEndsTheProcessNamingTheFunction) {
  EXPECT_FALSE(gls::glapiLoaded(24));
  const auto r = testsupport::RunInChild([] { gls::glFinish(); });
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.output, "\nGLAPI Error: function not loaded calling: glFinish\n");
}

TEST(GlapiLoad, MissingLibraryFillsNothing) {
  const auto r = testsupport::RunInChild([] {
    gls::glapiLoadWith([](const char*) -> void* { return nullptr; });
    const int result = gls::glapiLoadLibrary("liborvalis-no-such-gl.so.1");
    int filled = 0;
    for (int i = 0; i < gls::kGlapiEntryPoints; ++i) filled += gls::glapiLoaded(i);
    std::printf("%d %d", result, filled);
  });
  EXPECT_EQ(r.output, "-1 0");
}

}  // namespace
