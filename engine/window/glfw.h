// The GLFW window behind IWindow: owns GLFW, the window with its GL context,
// the GL state object and the cursors, and turns GLFW's callbacks into the
// window's events.
#pragma once

#include <memory>
#include <thread>
#include <unordered_map>

#include "core/dispatcher.h"
#include "window/window.h"

struct GLFWwindow;
struct GLFWcursor;

namespace window {

// How the display was lost: the display server is gone or has closed the
// connection, or another program destroyed the window.
enum class DisplayLoss { Connection, Window };
using DisplayLostHandler = void (*)(DisplayLoss);

// The connection's part of GlfwWindow::WatchDisplay, for a caller without a
// window yet: called before Init, a connection lost, or the window destroyed
// by another program, while Init makes the window calls `handler` too,
// instead of the window system's default, which prints its own lines and
// exits through the static destructors. From then on that default, where it
// still handles an error, prints its lines and ends the process at once
// with status 1.
void WatchDisplayConnection(DisplayLostHandler handler);

// Framebuffer size over window size; `previous` while the window has no size
// (minimised), where the quotient would be infinite.
double ScaleOf(int framebuffer, int size, double previous);

class GlfwWindow final : public IWindow, public core::Dispatcher {
 public:
  GlfwWindow(const GlfwWindow&) = delete;
  GlfwWindow& operator=(const GlfwWindow&) = delete;
  ~GlfwWindow() override;

  util::Result<Cursor> CreateCursor(const std::string& imageFile, int xhot, int yhot) override;
  void Destroy() override;
  void DisposeAllCustomCursors() override;
  bool FullScreen() const override { return fullscreen_; }
  std::pair<int, int> GetFramebufferSize() const override;
  std::pair<double, double> GetScale() const override { return {scaleX_, scaleY_}; }
  std::pair<int, int> GetSize() const override;
  gls::GLS& Gls() override;
  void SetCursor(Cursor cursor) override;
  void SetFullScreen(bool full) override;

  // Runs the callbacks of pending window-system events; their events reach
  // every subscriber before it returns.
  void PollEvents();
  // The GLFW window, for the close flag and the buffer swap.
  GLFWwindow* Handle() const { return window_.get(); }
  // Whether the table holds a usable cursor under `cursor`.
  bool HasCursor(Cursor cursor) const;
  // From now on `handler` is called when the display is lost. It runs on the
  // thread that found out, must not use the window system or GL again, and
  // ends the process; should it return, the process ends at once with
  // status 1. A loss while it runs ends the process at once too. The window
  // system's other errors keep their usual handling (its default's lines,
  // then status 1 at once), and so do those that name the window once
  // Destroy has begun. Windows has no such connection and never calls it.
  void WatchDisplay(DisplayLostHandler handler);

 private:
  friend util::Status Init(int width, int height, const std::string& title);
  struct Glfw;
  struct WindowDeleter {
    void operator()(GLFWwindow* w) const;
  };
  struct CursorDeleter {
    void operator()(GLFWcursor* c) const;
  };
  using CursorPtr = std::unique_ptr<GLFWcursor, CursorDeleter>;

  GlfwWindow();
  util::Status open(int width, int height, const std::string& title);
  util::Status makeCursors();
  void keepCursor(Cursor key, GLFWcursor* cursor);
  void installCallbacks();
  void updateScale(int width, int height);

  static GlfwWindow& of(GLFWwindow* w);
  static void onKey(GLFWwindow* w, int key, int scancode, int action, int mods);
  static void onChar(GLFWwindow* w, unsigned int codepoint, int mods);
  static void onMouseButton(GLFWwindow* w, int button, int action, int mods);
  static void onWindowSize(GLFWwindow* w, int width, int height);
  static void onWindowPos(GLFWwindow* w, int x, int y);
  static void onWindowFocus(GLFWwindow* w, int focused);
  static void onCursorPos(GLFWwindow* w, double x, double y);
  static void onScroll(GLFWwindow* w, double xoff, double yoff);

  // Declared in the order they must be released: cursors and GL state before
  // the window, the window before GLFW ends.
  std::unique_ptr<Glfw> glfw_;
  std::unique_ptr<GLFWwindow, WindowDeleter> window_;
  std::unique_ptr<gls::GLS> gls_;
  std::unordered_map<Cursor, CursorPtr> cursors_;
  Cursor lastCursorKey_ = DiagResize2Cursor;

  std::thread::id pinnedThread_;
  bool fullscreen_ = false;
  int lastX_ = 0, lastY_ = 0;
  int lastWidth_ = 0, lastHeight_ = 0;
  double scaleX_ = 1, scaleY_ = 1;
  ModifierKey mods_ = 0;

  KeyEvent keyEv_;
  CharEvent charEv_;
  MouseEvent mouseEv_;
  PosEvent posEv_;
  SizeEvent sizeEv_;
  CursorEvent cursorEv_;
  ScrollEvent scrollEv_;
  FocusEvent focusEv_;
};

}  // namespace window
