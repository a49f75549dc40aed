#include "app/app.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <vector>

#include "gui/init.h"
#include "util/logger/logger.h"
#include "util/panic.h"

namespace app {
namespace {

logger::Logger& Log() {
  static logger::Logger* const l = logger::Logger::New("APP", &logger::Root());
  return *l;
}

// Never released: at process exit its renderer's programs would be deleted
// through the GL state object that Run has already destroyed with the window.
Application*& instance() {
  static Application* app = nullptr;
  return app;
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
  if (auto st = window::Init(width, height, title); !st) util::Panic("%s", st.error().message.c_str());
  win_ = &dynamic_cast<window::GlfwWindow&>(window::Get());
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
  if (auto st = al::MakeContextCurrent(*ctx); !st) {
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
  shutDown();
}

void Application::shutDown() {
  Dispatch(OnExit, {});
  if (audioDev_.IsOpen()) (void)al::CloseDevice(audioDev_);
  Destroy();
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
