// Makes the application, runs a few frames and prints what it saw, one
// "name=value" line each, for app_test to check. Its audio device follows
// ALSOFT_DRIVERS. "app_probe glx-error OFFSET window|drawable" makes the
// application, then hands the X error handler it installed an error as the
// server would send it: GLX's first error + OFFSET, naming the window or its
// GLX drawable. The handler that was there before counts what reaches it;
// with a last argument "xlib" there is none, Xlib's default is the one
// before, and an exit handler says whether the process ended through exit().
#include <AL/alc.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"

// After the engine's headers: Xlib's macros would clash with their names.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#define GLFW_EXPOSE_NATIVE_GLX
#define GLFW_NATIVE_INCLUDE_NONE
using RRCrtc = XID;
using RROutput = XID;
#include <GLFW/glfw3native.h>

namespace {

constexpr size_t kFrames = 5;
// Frame 2 takes at least this long, so frame 3's step must cover it.
constexpr std::chrono::milliseconds kSlowFrame{30};

void Report(const char* name, long long value) { std::printf("%s=%lld\n", name, value); }

bool CurrentAudioContext() { return alcGetCurrentContext() != nullptr; }

int liveContexts = 0;
int deviceCloses = 0;
int contextsLeftAtClose = 0;

template <typename Fn>
Fn Library(Fn, const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// Stand in for the library's functions, which they then call: they count the
// contexts alive when the device closes, which must be none.
extern "C" ALCcontext* alcCreateContext(ALCdevice* device, const ALCint* attributes) {
  static const auto library = Library(&alcCreateContext, "alcCreateContext");
  ALCcontext* context = library(device, attributes);
  liveContexts += context != nullptr;
  return context;
}

extern "C" void alcDestroyContext(ALCcontext* context) {
  static const auto library = Library(&alcDestroyContext, "alcDestroyContext");
  library(context);
  --liveContexts;
}

extern "C" ALCboolean alcCloseDevice(ALCdevice* device) {
  static const auto library = Library(&alcCloseDevice, "alcCloseDevice");
  ++deviceCloses;
  contextsLeftAtClose = std::max(contextsLeftAtClose, liveContexts);
  return library(device);
}

namespace {

int usualErrors = 0;
int CountError(Display*, XErrorEvent*) {
  ++usualErrors;
  return 0;
}

void SayExitHandlersRan() { std::printf("exit_handlers_ran\n"); }

// Hands the handler installed now, read back and put in place again, an
// error as the server would send it on GLFW's connection; the process lives
// on only when that handler passes it on.
void HandInError(XID resource, int code, int request) {
  Display* display = glfwGetX11Display();
  XErrorEvent error{};
  error.type = 0;  // X_Error
  error.display = display;
  error.resourceid = resource;
  error.error_code = static_cast<unsigned char>(code);
  error.request_code = static_cast<unsigned char>(request);
  const XErrorHandler installed = XSetErrorHandler(nullptr);
  XSetErrorHandler(installed);
  installed(display, &error);
}

int HandInGlxError(int offset, bool drawable) {
  int opcode = 0, firstEvent = 0, firstError = 0;
  if (!XQueryExtension(glfwGetX11Display(), "GLX", &opcode, &firstEvent, &firstError)) {
    std::fprintf(stderr, "no GLX on the display\n");
    return 2;
  }
  GLFWwindow* window = glfwGetCurrentContext();
  HandInError(drawable ? glfwGetGLXWindow(window) : glfwGetX11Window(window), firstError + offset, opcode);
  Report("usual_errors", usualErrors);
  return 0;
}

Window destroyedWindow = None;  // the window Run destroys
bool lateErrorAsUsual = false;

}  // namespace

// Stands in for GLFW's function, which it then calls. Run has destroyed the
// window by now and the connection is still open: an error about the
// window, as one still on its way would come, must reach the handler that
// was there before the application, for the window is no longer the
// application's. Made up rather than asked of the server, where another
// client may hold the id by then.
extern "C" void glfwTerminate() {
  if (destroyedWindow != None) {
    HandInError(destroyedWindow, BadDrawable, X_GetGeometry);
    lateErrorAsUsual = usualErrors == 1;
  }
  static const auto library = Library(&glfwTerminate, "glfwTerminate");
  library();
}

namespace {

// Whether the built-in library reached the renderer's shader manager.
bool BuiltinProgramBuilds(renderer::Renderer& r) {
  renderer::ShaderSpecs specs;
  specs.Name = "basic";
  return r.GenProgram(specs).ok();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[4]) == "xlib") {
    std::atexit(SayExitHandlersRan);
  } else {
    XSetErrorHandler(CountError);
  }
  app::Application& a = app::App(640, 480, "app probe");
  if (argc >= 4 && std::string(argv[1]) == "glx-error") {
    const int status = HandInGlxError(std::atoi(argv[2]), std::string(argv[3]) == "drawable");
    a.Shutdown();
    return status;
  }
  app::Application& again = app::App(800, 600, "another title");
  Report("same_object", &a == &again);
  const auto [width, height] = a.GetSize();
  Report("width", width);
  Report("height", height);
  Report("audio_context", CurrentAudioContext());
  Report("builtin_program", BuiltinProgramBuilds(a.Renderer()));

  window::KeyEvent escape{256, 0};
  window::Get().Dispatch(window::OnKeyDown, &escape);
  Report("key_state_fed", a.KeyState().Pressed(256));

  std::vector<std::chrono::nanoseconds> steps;
  bool sameRenderer = true;
  int exits = 0;
  size_t framesAtExit = 0;
  bool glAtExit = false, audioAtExit = false;
  a.Subscribe(app::OnExit, [&](const std::string&, const std::any& ev) {
    ++exits;
    framesAtExit = steps.size();
    glAtExit = glfwGetCurrentContext() != nullptr;
    audioAtExit = CurrentAudioContext();
    Report("exit_value_empty", !ev.has_value());
  });

  destroyedWindow = glfwGetX11Window(glfwGetCurrentContext());
  const auto before = std::chrono::steady_clock::now();
  a.Run([&](renderer::Renderer& r, std::chrono::nanoseconds step) {
    sameRenderer = sameRenderer && &r == &a.Renderer();
    steps.push_back(step);
    if (steps.size() == 2) std::this_thread::sleep_for(kSlowFrame);
    if (steps.size() == kFrames) a.Exit();
  });
  const auto wall = std::chrono::steady_clock::now() - before;

  std::chrono::nanoseconds total{0};
  bool positive = true;
  for (const auto step : steps) {
    positive = positive && step.count() > 0;
    total += step;
  }
  Report("frames", static_cast<long long>(steps.size()));
  Report("same_renderer", sameRenderer);
  Report("steps_positive", positive);
  Report("steps_within_run", total <= wall);
  Report("slow_frame_seen", steps.size() > 2 && steps[2] >= kSlowFrame);
  Report("exits", exits);
  Report("frames_at_exit", static_cast<long long>(framesAtExit));
  Report("gl_at_exit", glAtExit);
  Report("audio_at_exit", audioAtExit);
  Report("audio_after_run", CurrentAudioContext());
  Report("device_closes", deviceCloses);
  Report("contexts_left_at_device_close", contextsLeftAtClose);
  Report("late_window_error_as_usual", lateErrorAsUsual);
  return 0;
}
