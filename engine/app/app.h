// The engine's frame: the one application object, owning the window, the key
// state, the renderer and the default audio device, and the main loop that
// calls the program's per-frame function until the window is told to close.
// Main thread only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "audio/al/al.h"
#include "renderer/renderer.h"
#include "window/glfw.h"
#include "window/keystate.h"

namespace app {

// Dispatched on the window once, when the run ends: after the main loop, or
// when the display or the window is lost (the window and GL are gone then).
// The audio device is still open: subscribers stop what uses it, such as a
// music player's worker thread. Carries no value.
constexpr const char* OnExit = "app.OnExit";

// The per-frame function: the renderer and the time since the previous frame began.
using UpdateFunc = std::function<void(renderer::Renderer&, std::chrono::nanoseconds)>;

// Also the window: its operations forward to the window, so the application
// is the event source everything else subscribes to.
class Application final : public window::IWindow {
 public:
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Loops until the window's close flag is set, then dispatches OnExit,
  // closes the audio device and destroys the window. Once per process.
  // Should the display be lost or another program destroy the window, at
  // any time after App, OnExit is dispatched, the audio closed, one line
  // said on standard error and the process ends at once with status 1.
  void Run(const UpdateFunc& update);
  // The end that Run takes after its loop, for a start that fails once App
  // has returned: OnExit dispatched, the audio device closed, the window
  // destroyed.
  void Shutdown();
  // Sets the window's close flag: the loop ends after the current frame.
  void Exit();

  renderer::Renderer& Renderer() { return *renderer_; }
  window::KeyState& KeyState() { return *keyState_; }

  int Dispatch(const std::string& name, const std::any& ev) override;
  void Subscribe(const std::string& name, core::Callback cb) override;
  void SubscribeID(const std::string& name, core::SubscriberID id, core::Callback cb) override;
  int UnsubscribeAllID(core::SubscriberID id) override;
  int UnsubscribeID(const std::string& name, core::SubscriberID id) override;

  util::Result<window::Cursor> CreateCursor(const std::string& imageFile, int xhot, int yhot) override;
  void Destroy() override;
  void DisposeAllCustomCursors() override;
  bool FullScreen() const override;
  std::pair<int, int> GetFramebufferSize() const override;
  std::pair<double, double> GetScale() const override;
  std::pair<int, int> GetSize() const override;
  gls::GLS& Gls() override;
  void SetCursor(window::Cursor cursor) override;
  void SetFullScreen(bool full) override;

 private:
  friend Application& App(int width, int height, const std::string& title);
  using Clock = std::chrono::steady_clock;

  Application() = default;
  void create(int width, int height, const std::string& title);
  util::Status openDefaultAudioDevice();
  void end();
  void closeAudio();
  [[noreturn]] static void displayLost(window::DisplayLoss loss);

  window::GlfwWindow* win_ = nullptr;
  std::unique_ptr<window::KeyState> keyState_;
  std::unique_ptr<renderer::Renderer> renderer_;
  al::Device audioDev_;  // not open when the default device could not be set up
  al::Context audioCtx_;  // none when it could not be created
  bool ended_ = false;
  Clock::time_point frameStart_;
  std::chrono::nanoseconds frameDelta_{0};
};

// The process-wide application, made on the first call: the window opened
// with the given size and title (when it cannot open, for want of a display
// or of OpenGL 3.3, the window's error is said on standard error and the
// process ends at once with status 1; should the display be lost while it
// opens, "the connection to the display is lost" is said, should another
// program destroy the window meanwhile, "the window was destroyed by another
// program", and the process ends at once with status 1), the default audio device
// set up if there is one, the key state, and the renderer with the built-in
// shader library. Later calls return the same object and ignore their arguments.
Application& App(int width, int height, const std::string& title);

}  // namespace app
