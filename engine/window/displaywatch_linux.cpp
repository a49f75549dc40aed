#include "window/displaywatch.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "window/xerrors.h"

// After the engine's headers: Xlib's macros would clash with their names.
#include <GL/glx.h>
#include <X11/Xlib.h>
// For what the public header keeps to Xlib: the ids a connection allocates
// and Xlib's default error handler.
#include <X11/Xlibint.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
// The native declarations without the RandR header, which only names its two ids.
#define GLFW_EXPOSE_NATIVE_X11
#define GLFW_EXPOSE_NATIVE_GLX
#define GLFW_NATIVE_INCLUDE_NONE
using RRCrtc = XID;
using RROutput = XID;
#include <GLFW/glfw3native.h>

namespace window {

void WindowErrors::Making(XResource base, XResource mask, int glxFirstError) {
  glxFirstError_.store(glxFirstError);
  base_.store(base);
  mask_.store(mask);
}

void WindowErrors::Watch(XResource window, XResource drawable, int glxFirstError) {
  glxFirstError_.store(glxFirstError);
  window_.store(window);
  drawable_.store(drawable);
  mask_.store(0);
}

void WindowErrors::Stop() {
  window_.store(None);
  drawable_.store(None);
  mask_.store(0);
}

bool WindowErrors::NameTheWindow(int code, XResource resource) const {
  const int glx = glxFirstError_.load();
  const bool gone = code == BadWindow || code == BadDrawable ||
                    (glx > 0 && (code == glx + kGlxBadDrawable || code == glx + kGlxBadWindow));
  return gone && resource != None && names(resource);
}

bool WindowErrors::names(XResource resource) const {
  const XResource mask = mask_.load();
  return resource == window_.load() || resource == drawable_.load() ||
         (mask != 0 && (resource & ~mask) == base_.load());
}

namespace displaywatch {
namespace {

std::atomic<DisplayLostHandler> displayLostHandler{nullptr};
std::atomic<bool> displayLost{false};
WindowErrors windowErrors;
XErrorHandler usualErrorHandler;
std::atomic<bool> xlibEnding{false};  // Xlib's default handler has an error in hand

[[noreturn]] void endFor(DisplayLoss loss) {
  if (!displayLost.exchange(true)) {
    if (DisplayLostHandler handler = displayLostHandler.load()) handler(loss);
  }
  platform::ExitNow(1);
}

// Xlib calls exit() once this returns, and exit() tears down static objects
// under threads that may still use them: it never returns.
[[noreturn]] int onIOError(Display*) { endFor(DisplayLoss::Connection); }

void endBeforeTheStaticObjects() {
  if (!xlibEnding.load()) return;
  std::fflush(stdout);
  platform::ExitNow(1);
}

// Xlib's default prints the error, then calls exit(), which tears down static
// objects under threads that may still use them. An exit handler registered
// now runs before any of theirs and ends the process at once, with the same
// status; for an error that the default lets pass, it stands by.
int xlibDefault(Display* display, XErrorEvent* e) {
  std::atexit(endBeforeTheStaticObjects);
  xlibEnding.store(true);
  const int result = _XDefaultError(display, e);
  xlibEnding.store(false);
  return result;
}

// Another client destroyed the window; any other error goes where it went
// before, Xlib's default ending the process at once.
int onProtocolError(Display* display, XErrorEvent* e) {
  if (windowErrors.NameTheWindow(e->error_code, e->resourceid)) endFor(DisplayLoss::Window);
  if (usualErrorHandler == _XDefaultError) return xlibDefault(display, e);
  return usualErrorHandler(display, e);
}

// Global in Xlib, like the I/O error handler.
void installProtocolHandler() {
  const XErrorHandler previous = XSetErrorHandler(onProtocolError);
  if (previous != onProtocolError) usualErrorHandler = previous;
}

int glxFirstError(Display* display) {
  int opcode = 0, firstEvent = 0, firstError = 0;
  return XQueryExtension(display, "GLX", &opcode, &firstEvent, &firstError) ? firstError : 0;
}

}  // namespace

// Global in Xlib: they cover the connection GLFW opens later.
void StartConnection(DisplayLostHandler handler) {
  displayLostHandler.store(handler);
  XSetIOErrorHandler(onIOError);
  installProtocolHandler();
}

void WindowBeingMade() {
  Display* display = glfwGetX11Display();
  windowErrors.Making(display->resource_base, display->resource_mask, glxFirstError(display));
}

void StartWindow(GLFWwindow* window) {
  windowErrors.Watch(glfwGetX11Window(window), glfwGetGLXWindow(window), glxFirstError(glfwGetX11Display()));
  installProtocolHandler();
}

void Stop() { windowErrors.Stop(); }

}  // namespace displaywatch
}  // namespace window
