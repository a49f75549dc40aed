#include "platform/winsys/winsys.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
// The native declarations without the RandR header, which only names its two ids.
#define GLFW_EXPOSE_NATIVE_X11
#define GLFW_EXPOSE_NATIVE_GLX
#define GLFW_NATIVE_INCLUDE_NONE
using RRCrtc = XID;
using RROutput = XID;
#include <GLFW/glfw3native.h>

#include "platform/platform.h"

namespace winsys {
namespace {

void* library;
using GetProcAddressFn = void* (*)(const unsigned char*);
GetProcAddressFn glXGetProcAddressARB;

std::atomic<DisplayLostHandler> displayLostHandler{nullptr};
std::atomic<bool> displayLost{false};
// The X window and its GLX drawable: errors that name them mean the window is gone.
std::atomic<XID> watchedWindow{None};
std::atomic<XID> watchedDrawable{None};
XErrorHandler usualErrorHandler;

[[noreturn]] void endFor(DisplayLoss loss) {
  if (!displayLost.exchange(true)) {
    if (DisplayLostHandler handler = displayLostHandler.load()) handler(loss);
  }
  platform::ExitNow(1);
}

// Xlib calls exit() once this returns, and exit() tears down static objects
// under threads that may still use them: it never returns.
[[noreturn]] int onIOError(Display*) { endFor(DisplayLoss::Connection); }

bool namesTheWindow(const XErrorEvent& e) {
  if (e.error_code != BadWindow && e.error_code != BadDrawable) return false;
  return e.resourceid != None && (e.resourceid == watchedWindow.load() || e.resourceid == watchedDrawable.load());
}

// Another client destroyed the window; any other error goes where it went
// before (Xlib's default prints it and exits).
int onProtocolError(Display* display, XErrorEvent* e) {
  if (namesTheWindow(*e)) endFor(DisplayLoss::Window);
  return usualErrorHandler(display, e);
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

void SetDisplayLostHandler(GLFWwindow* window, DisplayLostHandler handler) {
  displayLostHandler.store(handler);
  watchedWindow.store(glfwGetX11Window(window));
  watchedDrawable.store(glfwGetGLXWindow(window));
  XSetIOErrorHandler(onIOError);
  const XErrorHandler previous = XSetErrorHandler(onProtocolError);
  if (previous != onProtocolError) usualErrorHandler = previous;
}

}  // namespace winsys
