#include "app/app.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "gui/init.h"
#include "platform/platform.h"
#include "util/logger/logger.h"
#include "util/panic.h"

namespace app {
namespace {

logger::Logger& Log() {
  static logger::Logger* const l = logger::Logger::New("APP", &logger::Root());
  return *l;
}

// Never deleted: it serves until the process ends, and Run releases the
// window, its GL state and the audio device, all it holds beyond memory.
Application*& instance() {
  static Application* app = nullptr;
  return app;
}

// The window could not open: the system lacks what the program needs (a
// display, OpenGL 3.3). Its line, then status 1 and no core dump, as the
// program itself is not at fault. At once: the caller may have threads
// running that static objects' destruction would pull the ground from under.
[[noreturn]] void endForMissingWindow(const util::Error& error) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", error.message.c_str());
  platform::ExitNow(1);
}

}  // namespace

Application& App(int width, int height, const std::string& title) {
  if (instance() == nullptr) {
    instance() = new Application();
    instance()->create(width, height, title);
  }
  return *instance();
}

void Application::create(int width, int height, const std::string& title) {
  // The GUI's tables and chart shaders come first: the renderer below copies
  // the shader library as it stands.
  gui::Init();
  // Before anything talks to X: a display lost, or the window destroyed by
  // another program, while the window is made ends the process at once too,
  // under the threads the caller may have started.
  window::WatchDisplayConnection(&Application::displayLost);
  if (auto st = window::Init(width, height, title); !st) endForMissingWindow(st.error());
  win_ = &dynamic_cast<window::GlfwWindow&>(window::Get());
  win_->WatchDisplay(&Application::displayLost);
  // Without a device the program runs silently.
  (void)openDefaultAudioDevice();
  keyState_ = window::NewKeyState(*this);
  renderer_ = renderer::NewRenderer(Gls());
  if (auto st = renderer_->AddDefaultShaders(); !st) util::Panic("AddDefaultShaders:%s", st.error().message.c_str());
}

util::Status Application::openDefaultAudioDevice() {
  auto dev = al::OpenDevice("");
  if (!dev) return util::Errorf("opening OpenAL default device: %s", dev.error().message.c_str());
  audioDev_ = std::move(*dev);

  std::vector<int> attributes;
  if (al::IsDeviceExtensionPresent(audioDev_, "ALC_EXT_EFX")) attributes = {al::kMaxAuxiliarySends, 4};
  auto ctx = al::CreateContext(audioDev_, attributes);
  if (!ctx) return util::Errorf("creating OpenAL context: %s", ctx.error().message.c_str());
  audioCtx_ = *ctx;
  if (auto st = al::MakeContextCurrent(audioCtx_); !st) {
    return util::Errorf("setting OpenAL context current: %s", st.error().message.c_str());
  }

  Log().Info("%s version: %s", al::GetString(al::kVendor).c_str(), al::GetString(al::kVersion).c_str());
  Log().Info("Native oggvorbis code by Odrava");
  return {};
}

void Application::Run(const UpdateFunc& update) {
  frameStart_ = Clock::now();
  while (glfwWindowShouldClose(win_->Handle()) == GLFW_FALSE) {
    const Clock::time_point now = Clock::now();
    frameDelta_ = now - frameStart_;
    frameStart_ = now;
    update(*renderer_, frameDelta_);
    glfwSwapBuffers(win_->Handle());
    win_->PollEvents();
  }
  Shutdown();
}

void Application::Shutdown() {
  end();
  Destroy();
}

// Once, whichever way the run ends: the subscribers of OnExit stop what uses
// the audio device, then it goes.
void Application::end() {
  if (std::exchange(ended_, true)) return;
  Dispatch(OnExit, {});
  closeAudio();
}

// No context current, the context destroyed, then the device closed; a step
// that fails is logged, and the device is closed all the same.
void Application::closeAudio() {
  if (audioCtx_.cctx != nullptr) {
    if (auto released = al::MakeContextCurrent({}); !released) {
      Log().Error("releasing the OpenAL context: %s", released.error().message.c_str());
    } else if (auto destroyed = al::DestroyContext(audioCtx_); !destroyed) {
      Log().Error("destroying the OpenAL context: %s", destroyed.error().message.c_str());
    }
  }
  if (!audioDev_.IsOpen()) return;
  if (auto closed = al::CloseDevice(audioDev_); !closed) {
    Log().Error("closing the OpenAL device: %s", closed.error().message.c_str());
  }
}

// The window and GL went with the display, or the window alone. The run
// ends without them, and the process ends before any static object goes, so
// that nothing still running can meet one half destroyed.
void Application::displayLost(window::DisplayLoss loss) {
  std::fflush(stdout);
  std::fputs(loss == window::DisplayLoss::Window ? "the window was destroyed by another program\n"
                                                 : "the connection to the display is lost\n",
             stderr);
  // Before the window exists there is no subscriber and no audio device.
  if (instance()->win_ != nullptr) instance()->end();
  std::fflush(stdout);
  platform::ExitNow(1);
}

void Application::Exit() { glfwSetWindowShouldClose(win_->Handle(), GLFW_TRUE); }

int Application::Dispatch(const std::string& name, const std::any& ev) { return win_->Dispatch(name, ev); }

void Application::Subscribe(const std::string& name, core::Callback cb) { win_->Subscribe(name, std::move(cb)); }

void Application::SubscribeID(const std::string& name, core::SubscriberID id, core::Callback cb) {
  win_->SubscribeID(name, id, std::move(cb));
}

int Application::UnsubscribeAllID(core::SubscriberID id) { return win_->UnsubscribeAllID(id); }

int Application::UnsubscribeID(const std::string& name, core::SubscriberID id) {
  return win_->UnsubscribeID(name, id);
}

util::Result<window::Cursor> Application::CreateCursor(const std::string& imageFile, int xhot, int yhot) {
  return win_->CreateCursor(imageFile, xhot, yhot);
}

void Application::Destroy() { win_->Destroy(); }

void Application::DisposeAllCustomCursors() { win_->DisposeAllCustomCursors(); }

bool Application::FullScreen() const { return win_->FullScreen(); }

std::pair<int, int> Application::GetFramebufferSize() const { return win_->GetFramebufferSize(); }

std::pair<double, double> Application::GetScale() const { return win_->GetScale(); }

std::pair<int, int> Application::GetSize() const { return win_->GetSize(); }

gls::GLS& Application::Gls() { return win_->Gls(); }

void Application::SetCursor(window::Cursor cursor) { win_->SetCursor(cursor); }

void Application::SetFullScreen(bool full) { win_->SetFullScreen(full); }

}  // namespace app
