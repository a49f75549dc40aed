#include <windows.h>

#include "gls/glloader.h"

namespace gls::glloader {
namespace {

HMODULE library;
// Taken from the loaded library rather than imported: a program importing
// it would be refused by the loader where opengl32.dll is missing, before
// it could say what it needs.
using WglGetProcAddressFn = PROC(WINAPI*)(LPCSTR);
WglGetProcAddressFn wglGetProcAddressFn;

}  // namespace

const char* const kSystemLibrary = "opengl32.dll";

bool Open(const char* name) {
  library = LoadLibraryA(name);
  if (library == nullptr) return false;
  // Through the generic function type, which any function pointer may pass.
  wglGetProcAddressFn = reinterpret_cast<WglGetProcAddressFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "wglGetProcAddress")));
  return true;
}

void* ProcAddress(const char* name) {
  void* p = wglGetProcAddressFn != nullptr ? ContextAnswer(reinterpret_cast<void*>(wglGetProcAddressFn(name)))
                                           : nullptr;
  return p != nullptr ? p : reinterpret_cast<void*>(GetProcAddress(library, name));
}

// Freed while the addresses stay in use: the window library loads
// opengl32.dll itself and holds it for as long as it runs, and no GL call
// comes after it ends.
void Release() {
  FreeLibrary(library);
  library = nullptr;
  wglGetProcAddressFn = nullptr;
}

}  // namespace gls::glloader
