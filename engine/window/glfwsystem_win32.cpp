#include "window/glfwsystem.h"

#include <windows.h>

namespace window::glfwsystem {
namespace {

// The XInput DLLs GLFW looks for; it loads the first one it finds.
constexpr const wchar_t* kXInputDlls[] = {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll", L"xinput1_2.dll",
                                          L"xinput1_1.dll"};

}  // namespace

// glfwTerminate frees the XInput DLL that glfwInit loaded, and Wine's
// XInput can be unmapped while its update thread still returns through it:
// that thread faults and the process dies as it ends. Pinned, the DLL
// stays loaded for the process's life.
void AfterInit() {
  for (const wchar_t* name : kXInputDlls) {
    HMODULE module = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, name, &module)) return;
  }
}

}  // namespace window::glfwsystem
