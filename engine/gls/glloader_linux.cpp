/*
 * Opens the GL library with dlopen and looks entry points up through its own glXGetProcAddressARB,
 * when the library exports one, then through dlsym on the same handle. Both are kept in file-scope
 * state that Open sets and ProcAddress reads, so Open must succeed before ProcAddress is called.
 */
#include <dlfcn.h>

#include "gls/glloader.h"

namespace gls::glloader {
namespace {

void* library;
using GetProcAddressFn = void* (*)(const unsigned char*);
GetProcAddressFn glXGetProcAddressARB;

}  // namespace

const char* const kSystemLibrary = "libGL.so.1";

bool Open(const char* name) {
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  // A failed open leaves the previously opened library and its lookup in place.
  if (handle == nullptr) return false;
  library = handle;
  glXGetProcAddressARB = reinterpret_cast<GetProcAddressFn>(dlsym(handle, "glXGetProcAddressARB"));
  return true;
}

void* ProcAddress(const char* name) {
  void* p = glXGetProcAddressARB != nullptr ? glXGetProcAddressARB(reinterpret_cast<const unsigned char*>(name))
                                            : nullptr;
  return p != nullptr ? p : dlsym(library, name);
}

// Kept: the fall-back addresses point into it.
void Release() {}

}  // namespace gls::glloader
