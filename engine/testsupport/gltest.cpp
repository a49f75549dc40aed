/*
 * Makes, once per process, a hidden 64 by 64 window whose OpenGL 3.3 core context is current on
 * the calling thread, with the GL entry points loaded; each failure on the way aborts with a
 * message instead of returning.
 */
#include "testsupport/gltest.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "gls/glapi.h"

namespace testsupport {
namespace {

// Aborting, rather than skipping, makes a missing display fail the test program with this hint.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "GL test context: %s (is there a display? run under xvfb-run)\n", what);
  std::abort();
}

// GLFW's own words on its latest failure, after ours.
[[noreturn]] void FailWithReason(const char* what) {
  const char* reason = nullptr;
  glfwGetError(&reason);
  Fail((std::string(what) + ": " + (reason != nullptr ? reason : "GLFW gave no reason")).c_str());
}

GLFWwindow* MakeContext() {
  if (!glfwInit()) FailWithReason("glfwInit failed");
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  GLFWwindow* w = glfwCreateWindow(64, 64, "test", nullptr, nullptr);
  if (w == nullptr) FailWithReason("no window");
  glfwMakeContextCurrent(w);
  if (gls::glapiLoad() != 0) Fail("cannot load the GL library");
  return w;
}

}  // namespace

GLFWwindow* GLContext() {
  // Initialized only on the first call; every later call, from any test, gets this same window.
  static GLFWwindow* window = MakeContext();
  return window;
}

}  // namespace testsupport
