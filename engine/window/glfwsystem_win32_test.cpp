// GLFW started and ended as the window module does, on Windows: what its
// back end loads must outlive glfwTerminate.
#include <gtest/gtest.h>

#include "util/result.h"
#include "window/window.h"

#include <windows.h>

namespace window {
namespace {

bool XInputLoaded() { return GetModuleHandleW(L"xinput1_4.dll") != nullptr; }

// Freed by glfwTerminate, the DLL would leave Wine's XInput thread running
// in unmapped code, which faults as the process ends.
TEST(GlfwOnWindows, XInputStaysLoadedAfterGlfwEnds) {
  ASSERT_FALSE(XInputLoaded()) << "xinput1_4.dll loaded before GLFW: the test would show nothing";
  const util::Status st = Init(256, 256, "glfwsystem test");
  ASSERT_TRUE(st) << st.error().message;
  ASSERT_TRUE(XInputLoaded()) << "GLFW loads xinput1_4.dll where the system has it";
  Get().Destroy();
  EXPECT_TRUE(XInputLoaded()) << "glfwTerminate freed xinput1_4.dll";
}

}  // namespace
}  // namespace window
