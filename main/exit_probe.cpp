// The program's own Main with a clock that jumps 2.5 s per frame, for
// exit_test. "exit_probe end" plays the timeline to its end; "exit_probe
// hold" stops the clock once the music plays and says "playing", so that the
// demo draws the same moment, music on, until the process is ended from
// outside. Either way, as the audio shuts down, it says whether the music was
// still playing then. "exit_probe end BYTES" refuses every allocation of
// more than BYTES, as a machine short of memory would. "exit_probe cut PID"
// ends the display server PID from inside the window's creation, while the
// built-in images decode; "exit_probe close" has another connection destroy
// the window as soon as GLFW has made it, before GLFW is done with it.
#include <AL/al.h>
#include <AL/alc.h>
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "demo.h"
#include "platform/platform.h"
#include "testsupport/allocation_limit.h"

// After the engine's headers: Xlib's macros would clash with their names.
#include <X11/Xlib.h>

namespace {

bool MusicPlaying() {
  for (ALuint source = 1; source <= 16; ++source) {
    ALint state = 0;
    if (alIsSource(source)) alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return true;
  }
  return false;
}

pid_t displayServer = 0;  // ended when the window is made, for "cut"
bool closeWindow = false;  // "close"
bool makingWindow = false;  // inside glfwCreateWindow

// Whether `pid` has ended: gone, or a zombie its parent has yet to reap, its
// connections closed either way.
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto name = line.rfind(')');
  return name == std::string::npos || line.compare(name, 3, ") Z") == 0;
}

void EndDisplayServer(pid_t pid) {
  kill(pid, SIGTERM);
  while (!Ended(pid)) usleep(1000);
}

// As another program would: the window is gone once this returns.
void DestroyFromAnotherConnection(Window window) {
  Display* other = XOpenDisplay(nullptr);
  if (other == nullptr) std::abort();
  XDestroyWindow(other, window);
  XCloseDisplay(other);
}

}  // namespace

// Stands in for GLFW's function, which it then calls: with "cut", the
// display is gone by the time GLFW talks to it.
struct GLFWwindow;
struct GLFWmonitor;
extern "C" GLFWwindow* glfwCreateWindow(int width, int height, const char* title, GLFWmonitor* monitor,
                                        GLFWwindow* share) {
  if (displayServer > 0) EndDisplayServer(displayServer);
  static const auto library = reinterpret_cast<GLFWwindow* (*)(int, int, const char*, GLFWmonitor*, GLFWwindow*)>(
      dlsym(RTLD_NEXT, "glfwCreateWindow"));
  makingWindow = true;
  GLFWwindow* window = library(width, height, title, monitor, share);
  makingWindow = false;
  return window;
}

// Stands in for Xlib's function, which it then calls: with "close", the
// window GLFW makes is destroyed before GLFW has set it up.
extern "C" Window XCreateWindow(Display* display, Window parent, int x, int y, unsigned width, unsigned height,
                                unsigned border, int depth, unsigned windowClass, Visual* visual,
                                unsigned long valueMask, XSetWindowAttributes* attributes) {
  static const auto library = reinterpret_cast<decltype(&XCreateWindow)>(dlsym(RTLD_NEXT, "XCreateWindow"));
  const Window window =
      library(display, parent, x, y, width, height, border, depth, windowClass, visual, valueMask, attributes);
  if (closeWindow && makingWindow) {
    XSync(display, False);  // the window made on the server before the other connection asks for it
    DestroyFromAnotherConnection(window);
  }
  return window;
}

// Stands in for the library's function, which it then calls: the engine's
// audio shutdown begins by making no context current, and at that moment
// every player must have been stopped.
extern "C" ALCboolean alcMakeContextCurrent(ALCcontext* context) {
  if (context == nullptr && alcGetCurrentContext() != nullptr) {
    std::printf("music_playing_at_audio_close=%d\n", MusicPlaying());
    std::fflush(stdout);
  }
  static const auto library = reinterpret_cast<ALCboolean (*)(ALCcontext*)>(dlsym(RTLD_NEXT, "alcMakeContextCurrent"));
  return library(context);
}

int main(int argc, char** argv) {
  platform::UseStandardStreamsForLogOnly();
  const std::string mode = argc > 1 ? argv[1] : "";
  const bool hold = mode == "hold";
  if (mode == "cut" && argc > 2) displayServer = static_cast<pid_t>(std::atoi(argv[2]));
  closeWindow = mode == "close";
  const testsupport::AllocationLimit limit(mode == "end" && argc > 2 ? std::strtoull(argv[2], nullptr, 10) : SIZE_MAX);
  demo::Options options;
  const auto step = std::chrono::duration_cast<demo::Clock::duration>(std::chrono::milliseconds(2500));
  options.now = [hold, step, t = demo::Clock::now(), said = false]() mutable {
    if (!hold || !MusicPlaying()) return t += step;
    if (!said) {
      std::printf("playing\n");
      std::fflush(stdout);
      said = true;
    }
    return t;
  };
  options.targetWidth = 192;
  options.targetHeight = 108;
  return demo::Main(options);
}
