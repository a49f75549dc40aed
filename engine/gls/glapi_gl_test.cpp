/*
 * Checks the GL entry point table against a real context. Every slot must resolve, value-returning
 * wrappers must hand back GL's results, and a GL error must end the process with the documented
 * message.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gls/glapi.h"
#include "testsupport/child.h"
#include "testsupport/gltest.h"

namespace {

TEST(GlapiOnMesa, EveryEntryPointResolves) {
  testsupport::GLContext();
  for (int i = 0; i < gls::kGlapiEntryPoints; ++i) EXPECT_TRUE(gls::glapiLoaded(i)) << gls::glapiName(i);
}

TEST(GlapiOnMesa, ValueReturningWrappersPassResultsThrough) {
  testsupport::GLContext();
  const auto* version = reinterpret_cast<const char*>(gls::glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  EXPECT_GE(version[0], '3');

  const GLuint program = gls::glCreateProgram();
  EXPECT_NE(program, 0u);
  EXPECT_EQ(gls::glIsProgram(program), GL_TRUE);
  const GLuint shader = gls::glCreateShader(GL_VERTEX_SHADER);
  EXPECT_EQ(gls::glIsShader(shader), GL_TRUE);
  const char* src = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  gls::glShaderSource(shader, 1, &src, nullptr);
  gls::glCompileShader(shader);
  gls::glAttachShader(program, shader);
  gls::glLinkProgram(program);
  GLint linked = 0;
  gls::glGetProgramiv(program, GL_LINK_STATUS, &linked);
  EXPECT_EQ(linked, GL_TRUE);
  // An unknown uniform name yields -1 without raising a GL error, as the next line checks.
  EXPECT_EQ(gls::glGetUniformLocation(program, "nothere"), -1);
  EXPECT_EQ(gls::glGetError(), 0u);
  gls::glDeleteShader(shader);
  gls::glDeleteProgram(program);
}

TEST(GlapiOnMesa, AGlErrorEndsTheProcessNamingTheCall) {
  const struct {
    const char* mode;
    const char* call;
  } cases[] = {{"enable", "glEnable"}, {"pending", "glFlush"}};
  for (const auto& c : cases) {
    // The error ends the process, so it is raised in a separate probe program whose exit status
    // and output are checked. The pending mode names glFlush, the first checked call after the
    // error.
    const auto r = testsupport::RunCommand(std::string(GLAPI_ERROR_PROBE) + " " + c.mode);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, std::string("\nGLAPI Error: An unacceptable value is specified for an enumerated argument "
                                    "(1280) calling: ") + c.call + "\n");
  }
}

}  // namespace
