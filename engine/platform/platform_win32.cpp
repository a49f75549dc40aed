#include "platform/platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <thread>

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

unsigned UsableCores() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

void ExitNow(int status) { ExitProcess(static_cast<UINT>(status)); }

void ReopenClosedStandardStreams() {
  const struct {
    FILE* stream;
    const char* mode;
  } streams[] = {{stdin, "r"}, {stdout, "w"}, {stderr, "w"}};
  // The C runtime leaves a stream without a descriptor (-2) when the process
  // started without that standard handle.
  for (const auto& s : streams) {
    if (_fileno(s.stream) < 0) (void)std::freopen("NUL", s.mode, s.stream);
  }
}

void SetDisplayLostHandler(DisplayLostHandler) {}

void UseBinaryStandardOutput() { _setmode(_fileno(stdout), _O_BINARY); }

}  // namespace platform
