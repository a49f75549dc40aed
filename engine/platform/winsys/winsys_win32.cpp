#include "platform/winsys/winsys.h"

#include <windows.h>

namespace winsys {
namespace {

HMODULE library;
// Taken from the loaded library rather than imported: a program importing
// it would be refused by the loader where opengl32.dll is missing, before
// it could say what it needs.
using WglGetProcAddressFn = PROC(WINAPI*)(LPCSTR);
WglGetProcAddressFn wglGetProcAddressFn;

}  // namespace

const char* const kSystemGLLibrary = "opengl32.dll";

bool OpenGLLibrary(const char* name) {
  library = LoadLibraryA(name);
  if (library == nullptr) return false;
  // Through the generic function type, which any function pointer may pass.
  wglGetProcAddressFn = reinterpret_cast<WglGetProcAddressFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "wglGetProcAddress")));
  return true;
}

void* GLProcAddress(const char* name) {
  void* p = wglGetProcAddressFn != nullptr ? reinterpret_cast<void*>(wglGetProcAddressFn(name)) : nullptr;
  return p != nullptr ? p : reinterpret_cast<void*>(GetProcAddress(library, name));
}

void ReleaseGLLibrary() {
  FreeLibrary(library);
  library = nullptr;
  wglGetProcAddressFn = nullptr;
}

void SetDisplayLostHandler(GLFWwindow*, DisplayLostHandler) {}

}  // namespace winsys
