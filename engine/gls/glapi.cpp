#include <cstdarg>
#include <cstdio>

#include "gls/glapi_internal.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace gls {

void* glapiTable[kGlapiEntryPoints];
int glapiErrorCheck = 1;

namespace {

void glapiPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void glapiPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
}

// Ends the process at once: no destructors or exit handlers run, since they
// could touch GL again or race the audio thread.
[[noreturn]] void glapiExit() {
  std::fflush(stdout);
#ifdef _WIN32
  ExitProcess(1);
#else
  _exit(1);
#endif
}

void glapiFill(void* (*getProc)(const char*)) {
  for (int i = 0; i < kGlapiEntryPoints; ++i) glapiTable[i] = getProc(glapiNames[i]);
}

#ifdef _WIN32
HMODULE library;
void* glapiGetProc(const char* name) {
  void* p = reinterpret_cast<void*>(wglGetProcAddress(name));
  return p != nullptr ? p : reinterpret_cast<void*>(GetProcAddress(library, name));
}
#else
// Kept loaded for the life of the process: the fall-back addresses point into it.
void* library;
using GetProcAddressFn = void* (*)(const unsigned char*);
GetProcAddressFn glXGetProcAddressARB;
void* glapiGetProc(const char* name) {
  void* p = glXGetProcAddressARB != nullptr ? glXGetProcAddressARB(reinterpret_cast<const unsigned char*>(name))
                                            : nullptr;
  return p != nullptr ? p : dlsym(library, name);
}
#endif

}  // namespace

const char* glapiErrorText(GLenum code) {
  switch (code) {
    case 0: return "No error";
    case 0x0500: return "An unacceptable value is specified for an enumerated argument";
    case 0x0501: return "A numeric argument is out of range";
    case 0x0502: return "The specified operation is not allowed in the current state";
    case 0x0503: return "An attempt has been made to perform an operation that would cause an internal stack to overflow";
    case 0x0504: return "An attempt has been made to perform an operation that would cause an internal stack to underflow";
    case 0x0505: return "There is not enough memory left to execute the command";
    case 0x0506: return "The framebuffer object is not complete";
    default: return "Unexpected error";
  }
}

void glapiFatalError(GLenum code, const char* name) {
  glapiPrintf("\nGLAPI Error: %s (%d) calling: %s\n", glapiErrorText(code), static_cast<int>(code), name);
  glapiExit();
}

void glapiMissing(const char* name) {
  glapiPrintf("\nGLAPI Error: function not loaded calling: %s\n", name);
  glapiExit();
}

void glapiSetErrorCheck(int check) { glapiErrorCheck = check; }

#ifdef _WIN32
int glapiLoadLibrary(const char* name) {
  library = LoadLibraryA(name);
  if (library == nullptr) return -1;
  glapiFill(glapiGetProc);
  FreeLibrary(library);
  return 0;
}

int glapiLoad() { return glapiLoadLibrary("opengl32.dll"); }
#else
int glapiLoadLibrary(const char* name) {
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return -1;
  library = handle;
  glXGetProcAddressARB = reinterpret_cast<GetProcAddressFn>(dlsym(handle, "glXGetProcAddressARB"));
  glapiFill(glapiGetProc);
  return 0;
}

int glapiLoad() { return glapiLoadLibrary("libGL.so.1"); }
#endif

void glapiLoadWith(void* (*getProc)(const char* name)) { glapiFill(getProc); }

const char* glapiName(int slot) { return glapiNames[slot]; }
bool glapiLoaded(int slot) { return glapiTable[slot] != nullptr; }

}  // namespace gls
