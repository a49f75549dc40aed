#include "platform/platform.h"

#include <windows.h>

namespace platform {
namespace {

HMODULE library;

}  // namespace

const char* const kSystemGLLibrary = "opengl32.dll";

bool OpenGLLibrary(const char* name) {
  library = LoadLibraryA(name);
  return library != nullptr;
}

void* GLProcAddress(const char* name) {
  void* p = reinterpret_cast<void*>(wglGetProcAddress(name));
  return p != nullptr ? p : reinterpret_cast<void*>(GetProcAddress(library, name));
}

void ReleaseGLLibrary() {
  FreeLibrary(library);
  library = nullptr;
}

void ExitNow(int status) { ExitProcess(static_cast<UINT>(status)); }

}  // namespace platform
