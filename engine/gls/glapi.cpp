/*
 * Keeps the table of GL function addresses, filled slot by slot by name from the system library, a
 * named library or a given lookup function. It also holds the error reporting that ends the
 * process. glapiErrorCheck holds the per-call check switch, which is on from the start.
 */
#include <cstdarg>
#include <cstdio>

#include "gls/glapi_internal.h"
#include "gls/glloader.h"
#include "platform/platform.h"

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
  // Flushed by hand, since ExitNow skips the normal exit that would flush the output.
  std::fflush(stdout);
  platform::ExitNow(1);
}

void glapiFill(void* (*getProc)(const char*)) {
  // A name the lookup cannot resolve leaves its slot null, which glapiLoaded reports.
  for (int i = 0; i < kGlapiEntryPoints; ++i) glapiTable[i] = getProc(glapiNames[i]);
}

}  // namespace

const char* glapiErrorText(GLenum code) {
  switch (code) {
    case 0: return "No error";
    // These are GL's standard error codes, 0x0500 being GL_INVALID_ENUM.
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
  // The code is printed in decimal, so GL_INVALID_ENUM appears as 1280.
  glapiPrintf("\nGLAPI Error: %s (%d) calling: %s\n", glapiErrorText(code), static_cast<int>(code), name);
  glapiExit();
}

void glapiMissing(const char* name) {
  glapiPrintf("\nGLAPI Error: function not loaded calling: %s\n", name);
  glapiExit();
}

void glapiSetErrorCheck(int check) { glapiErrorCheck = check; }

int glapiLoadLibrary(const char* name) {
  if (!glloader::Open(name)) return -1;
  glapiFill(glloader::ProcAddress);
  glloader::Release();
  return 0;
}

int glapiLoad() { return glapiLoadLibrary(glloader::kSystemLibrary); }

void glapiLoadWith(void* (*getProc)(const char* name)) { glapiFill(getProc); }

// slot must lie in 0 to kGlapiEntryPoints - 1, and it is not checked.
const char* glapiName(int slot) { return glapiNames[slot]; }
bool glapiLoaded(int slot) { return glapiTable[slot] != nullptr; }

}  // namespace gls
