// The one operating-system window as the rest of the engine sees it: its
// input and window events ("w.OnKeyDown" and the rest), size, scale, full
// screen, cursors and the GL state object. Main thread only.
#pragma once

#include <string>
#include <utility>

#include "core/dispatcher.h"
#include "util/result.h"

namespace gls {
class GLS;
}

namespace window {

using Key = int;          // GLFW key code: 32 space, 65..90 letters, 256 Escape, -1 unknown
using ModifierKey = int;  // GLFW modifier bits: 1 Shift, 2 Control, 4 Alt, 8 Super
using MouseButton = int;  // 0 left, 1 right, 2 middle, up to 7
using Cursor = int;       // key in the window's cursor table

// The cursor table's fixed keys; custom cursors take the keys after them.
constexpr Cursor ArrowCursor = 0;
constexpr Cursor IBeamCursor = 1;
constexpr Cursor CrosshairCursor = 2;
constexpr Cursor HandCursor = 3;
constexpr Cursor HResizeCursor = 4;
constexpr Cursor VResizeCursor = 5;
constexpr Cursor DiagResize1Cursor = 6;
constexpr Cursor DiagResize2Cursor = 7;

// Event names. Each event's value is a pointer to the window's one record of
// its kind (KeyEvent* for the key events, ...), overwritten by the next
// event of that kind: a subscriber that keeps a value copies it.
constexpr const char* OnKeyDown = "w.OnKeyDown";
constexpr const char* OnKeyUp = "w.OnKeyUp";
constexpr const char* OnKeyRepeat = "w.OnKeyRepeat";
constexpr const char* OnChar = "w.OnChar";
constexpr const char* OnMouseDown = "w.OnMouseDown";
constexpr const char* OnMouseUp = "w.OnMouseUp";
constexpr const char* OnCursor = "w.OnCursor";
constexpr const char* OnScroll = "w.OnScroll";
constexpr const char* OnWindowSize = "w.OnWindowSize";
constexpr const char* OnWindowPos = "w.OnWindowPos";
constexpr const char* OnWindowFocus = "w.OnWindowFocus";

struct KeyEvent {
  window::Key Key = 0;
  ModifierKey Mods = 0;
};

struct CharEvent {
  char32_t Char = 0;
  ModifierKey Mods = 0;
};

struct MouseEvent {
  float Xpos = 0;  // window coordinates
  float Ypos = 0;
  MouseButton Button = 0;
  ModifierKey Mods = 0;
};

struct PosEvent {
  int Xpos = 0;  // on the desktop
  int Ypos = 0;
};

struct SizeEvent {
  int Width = 0;  // screen coordinates
  int Height = 0;
};

// Mods of cursor and scroll events are those of the latest key event.
struct CursorEvent {
  float Xpos = 0;
  float Ypos = 0;
  ModifierKey Mods = 0;
};

struct ScrollEvent {
  float Xoffset = 0;
  float Yoffset = 0;
  ModifierKey Mods = 0;
};

struct FocusEvent {
  bool Focused = false;
};

class IWindow : public virtual core::IDispatcher {
 public:
  // A custom cursor from a PNG or JPEG file on disk, with its hot spot.
  virtual util::Result<Cursor> CreateCursor(const std::string& imageFile, int xhot, int yhot) = 0;
  // Destroys the window and ends GLFW; nothing else may be called afterwards.
  virtual void Destroy() = 0;
  // Destroys the cursors made by CreateCursor; the next one takes key 8 again.
  virtual void DisposeAllCustomCursors() = 0;
  virtual bool FullScreen() const = 0;
  virtual std::pair<int, int> GetFramebufferSize() const = 0;
  // Framebuffer size divided by window size, per axis, as of the last size event.
  virtual std::pair<double, double> GetScale() const = 0;
  virtual std::pair<int, int> GetSize() const = 0;
  // The GL state object; asking for it once the window is destroyed aborts.
  virtual gls::GLS& Gls() = 0;
  virtual void SetCursor(Cursor cursor) = 0;
  // Full screen on the primary monitor at its video mode, or back to the
  // windowed position and size saved when going full screen.
  virtual void SetFullScreen(bool full) = 0;
};

// Opens the window: GLFW with an OpenGL 3.3 core context and 8 samples,
// windowed at the given size, context current on the calling thread (the only
// one that may use GLFW and GL from now on), GL state object, cursors and
// input callbacks. Once per process; a second call aborts.
util::Status Init(int width, int height, const std::string& title);

// The window made by Init; aborts before it.
IWindow& Get();

}  // namespace window
