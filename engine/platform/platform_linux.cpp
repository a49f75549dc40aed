#include "platform/platform.h"

#include <dlfcn.h>
#include <unistd.h>

namespace platform {
namespace {

void* library;
using GetProcAddressFn = void* (*)(const unsigned char*);
GetProcAddressFn glXGetProcAddressARB;

}  // namespace

const char* const kSystemGLLibrary = "libGL.so.1";

bool OpenGLLibrary(const char* name) {
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return false;
  library = handle;
  glXGetProcAddressARB = reinterpret_cast<GetProcAddressFn>(dlsym(handle, "glXGetProcAddressARB"));
  return true;
}

void* GLProcAddress(const char* name) {
  void* p = glXGetProcAddressARB != nullptr ? glXGetProcAddressARB(reinterpret_cast<const unsigned char*>(name))
                                            : nullptr;
  return p != nullptr ? p : dlsym(library, name);
}

void ReleaseGLLibrary() {}

void ExitNow(int status) { _exit(status); }

}  // namespace platform
