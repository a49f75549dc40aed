#include "window/displaywatch.h"

#include <atomic>

#include "platform/platform.h"

// After the engine's headers: Xlib's macros would clash with their names.
#include <GL/glx.h>
#include <X11/Xlib.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
// The native declarations without the RandR header, which only names its two ids.
#define GLFW_EXPOSE_NATIVE_X11
#define GLFW_EXPOSE_NATIVE_GLX
#define GLFW_NATIVE_INCLUDE_NONE
using RRCrtc = XID;
using RROutput = XID;
#include <GLFW/glfw3native.h>

namespace window::displaywatch {
namespace {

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

void Start(GLFWwindow* window, DisplayLostHandler handler) {
  displayLostHandler.store(handler);
  watchedWindow.store(glfwGetX11Window(window));
  watchedDrawable.store(glfwGetGLXWindow(window));
  XSetIOErrorHandler(onIOError);
  const XErrorHandler previous = XSetErrorHandler(onProtocolError);
  if (previous != onProtocolError) usualErrorHandler = previous;
}

}  // namespace window::displaywatch
