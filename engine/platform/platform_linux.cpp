#include "platform/platform.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>

namespace platform {
namespace {

void* library;
using GetProcAddressFn = void* (*)(const unsigned char*);
GetProcAddressFn glXGetProcAddressARB;

std::atomic<DisplayLostHandler> displayLostHandler{nullptr};
std::atomic<bool> displayLost{false};

// Xlib calls exit() once this returns, and exit() tears down static objects
// under threads that may still use them: it never returns.
[[noreturn]] int onDisplayIOError(Display*) {
  if (!displayLost.exchange(true)) {
    if (DisplayLostHandler handler = displayLostHandler.load()) handler();
  }
  ExitNow(1);
}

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

unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

void ExitNow(int status) { _exit(status); }

void ReopenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Takes the lowest free number: `fd` itself, as those below it are open by now.
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null < 0 || null == fd) continue;
    dup2(null, fd);
    close(null);
  }
}

void SetDisplayLostHandler(DisplayLostHandler handler) {
  displayLostHandler.store(handler);
  XSetIOErrorHandler(onDisplayIOError);
}

void UseBinaryStandardOutput() {}

}  // namespace platform
