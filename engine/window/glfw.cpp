/*
 * Opens the one GLFW window behind IWindow and turns GLFW's callbacks into dispatched events.
 * `open` starts GLFW, marks the window as being made for displaywatch, creates the window with a
 * 3.3 core context, then builds the GL state object, the scale, the cursor table and the
 * callbacks. Each static callback finds its GlfwWindow through the window's user pointer, fills
 * that kind's member record and dispatches a pointer to it by event name. Cursor keys run from the
 * six standard shapes through the two built-in images, then custom cursors numbered from
 * `lastCursorKey_`. `Init` and `Get` keep the single instance in `instance()`.
 */
#include "window/glfw.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cassert>
#include <fstream>
#include <iterator>
#include <vector>

#include "gls/gls.h"
#include "gui/assets/assets.h"
#include "image/decode.h"
#include "util/logger/logger.h"
#include "util/panic.h"
#include "window/displaywatch.h"
#include "window/glfwsystem.h"

namespace window {
namespace {

// Made on first use and never deleted, so it can still be used while static objects are being
// destroyed.
logger::Logger& Log() {
  static logger::Logger* const l = logger::Logger::New("WIN", &logger::Root());
  return *l;
}

// GLFW's description of its latest error, or `fallback` when it gave none.
util::Error glfwFailure(const char* fallback) {
  // glfwGetError leaves `description` null when no error is pending, which is when the fallback is
  // used.
  const char* description = nullptr;
  glfwGetError(&description);
  return util::Error{description != nullptr ? description : fallback};
}

// What the program needs, then GLFW's own words on why it is missing.
util::Error startFailure(const char* needed) {
  // For example "a display is required: " followed by GLFW's description, or "no reason given"
  // when GLFW has none.
  return util::Errorf("%s: %s", needed, glfwFailure("no reason given").message.c_str());
}

// Cursor keys 0..5, by GLFW standard shape.
constexpr int kStandardShapes[] = {GLFW_ARROW_CURSOR, GLFW_IBEAM_CURSOR,   GLFW_CROSSHAIR_CURSOR,
                                   GLFW_HAND_CURSOR,  GLFW_HRESIZE_CURSOR, GLFW_VRESIZE_CURSOR};

// Keys and asset paths of the cursors drawn from images; makeCursors decodes each one when the
// window opens.
constexpr struct {
  Cursor key;
  const char* image;
} kBuiltinCursors[] = {{DiagResize1Cursor, "cursors/diag1.png"}, {DiagResize2Cursor, "cursors/diag2.png"}};
constexpr int kBuiltinHotSpot = 8;  // the centre of the 17 x 17 images

// Event names by GLFW action (0 release, 1 press, 2 repeat); other actions dispatch nothing.
constexpr const char* kKeyEvents[] = {OnKeyUp, OnKeyDown, OnKeyRepeat};
// Buttons have no repeat action, so action 2 yields no event for them.
constexpr const char* kButtonEvents[] = {OnMouseUp, OnMouseDown};

template <size_t N>
const char* eventFor(const char* const (&names)[N], int action) {
  // Bounds check on both sides: for kButtonEvents (N = 2), action 2 or -1 yields null and the
  // caller dispatches nothing.
  return action >= 0 && static_cast<size_t>(action) < N ? names[action] : nullptr;
}

// Reads the whole file in binary mode, so the bytes reach the decoder untranslated; an empty file
// gives an empty vector.
util::Result<std::vector<uint8_t>> readDiskFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return util::Errorf("open %s: cannot read the file", path.c_str());
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A GLFW cursor showing `img` (GLFW copies the pixels); null when GLFW cannot make one.
GLFWcursor* cursorOf(image::RGBA& img, int xhot, int yhot) {
  // The GLFWimage only borrows `img`'s pixel buffer for the duration of the call.
  const GLFWimage glfwImage{img.Width(), img.Height(), img.Pix().data()};
  return glfwCreateCursor(&glfwImage, xhot, yhot);
}

// The one window. As a function-local static it is destroyed after main returns, and its
// destructor runs Destroy.
std::unique_ptr<GlfwWindow>& instance() {
  static std::unique_ptr<GlfwWindow> window;
  return window;
}

}  // namespace

// GLFW initialised for as long as it lives.
struct GlfwWindow::Glfw {
  Glfw(const Glfw&) = delete;
  Glfw& operator=(const Glfw&) = delete;
  // Terminating GLFW destroys what it still owns, which is why GlfwWindow releases window and
  // cursors before this object.
  ~Glfw() { glfwTerminate(); }

  // The constructor is private, so the only way to get a Glfw is a successful glfwInit here.
  static util::Result<std::unique_ptr<Glfw>> Start() {
    if (glfwInit() != GLFW_TRUE) return startFailure("a display is required");
    glfwsystem::AfterInit();
    return std::unique_ptr<Glfw>(new Glfw());
  }

 private:
  Glfw() = default;
};

// unique_ptr never calls its deleter for null, so a null cursor kept by keepCursor is never passed
// to glfwDestroyCursor.
void GlfwWindow::WindowDeleter::operator()(GLFWwindow* w) const { glfwDestroyWindow(w); }
void GlfwWindow::CursorDeleter::operator()(GLFWcursor* c) const { glfwDestroyCursor(c); }

// For example, framebuffer 1600 over size 800 gives 2.0; a size of 0 or less returns `previous`
// unchanged.
double ScaleOf(int framebuffer, int size, double previous) {
  return size > 0 ? static_cast<double>(framebuffer) / size : previous;
}

GlfwWindow::GlfwWindow() = default;

// Destroy may already have run; on a second call every reset finds null and does nothing.
GlfwWindow::~GlfwWindow() { Destroy(); }

// On any early return the members made so far stay set; Init then drops this object and its
// destructor releases them in order.
util::Status GlfwWindow::open(int width, int height, const std::string& title) {
  pinnedThread_ = std::this_thread::get_id();
  Initialize();
  auto glfw = Glfw::Start();
  if (!glfw) return glfw.error();
  glfw_ = std::move(*glfw);
  // After glfwInit, because on X11 it reads the display connection that GLFW has just opened.
  displaywatch::WindowBeingMade();

  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_SAMPLES, 8);
  window_.reset(glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr));
  if (!window_) return startFailure("OpenGL 3.3 core profile is required");
  // Set before any callback is installed, because `of` casts this pointer back to the GlfwWindow.
  glfwSetWindowUserPointer(window_.get(), this);
  // The context is current on this thread for everything that follows, from the GL state object to
  // the framebuffer query.
  glfwMakeContextCurrent(window_.get());

  auto gs = gls::GLS::New();
  if (!gs) return gs.error();
  gls_ = std::move(*gs);

  // Uses the requested size; later changes arrive through onWindowSize.
  updateScale(width, height);
  // Only a built-in image that fails to decode fails `open`; a cursor GLFW cannot make is just
  // logged by keepCursor.
  if (auto st = makeCursors(); !st) return st;
  installCallbacks();
  return {};
}

util::Status GlfwWindow::makeCursors() {
  lastCursorKey_ = DiagResize2Cursor;
  // The key is the index into kStandardShapes, so the first six Cursor values must follow that
  // array's order.
  for (Cursor key = 0; key < static_cast<Cursor>(std::size(kStandardShapes)); key++) {
    keepCursor(key, glfwCreateStandardCursor(kStandardShapes[key]));
  }
  for (const auto& builtin : kBuiltinCursors) {
    auto img = image::Decode(assets::MustAsset(builtin.image), builtin.image);
    if (!img) return img.error();
    keepCursor(builtin.key, cursorOf(*img, kBuiltinHotSpot, kBuiltinHotSpot));
  }
  return {};
}

// A cursor GLFW could not make leaves the default arrow under its key: logged, not fatal.
void GlfwWindow::keepCursor(Cursor key, GLFWcursor* cursor) {
  if (cursor == nullptr) Log().Error("cursor %d: %s", key, glfwFailure("cannot create the cursor").message.c_str());
  // The null entry keeps its key in the table: SetCursor still finds it, while HasCursor reports
  // false.
  cursors_[key].reset(cursor);
}

// Installed last, once the scale, GL state and cursors the callbacks rely on exist.
void GlfwWindow::installCallbacks() {
  GLFWwindow* w = window_.get();
  glfwSetKeyCallback(w, onKey);
  glfwSetCharModsCallback(w, onChar);
  glfwSetMouseButtonCallback(w, onMouseButton);
  glfwSetWindowSizeCallback(w, onWindowSize);
  glfwSetWindowPosCallback(w, onWindowPos);
  glfwSetWindowFocusCallback(w, onWindowFocus);
  glfwSetCursorPosCallback(w, onCursorPos);
  glfwSetScrollCallback(w, onScroll);
}

void GlfwWindow::updateScale(int width, int height) {
  const auto [fbWidth, fbHeight] = GetFramebufferSize();
  scaleX_ = ScaleOf(fbWidth, width, scaleX_);
  scaleY_ = ScaleOf(fbHeight, height, scaleY_);
}

// A key is taken only after file, decode and GLFW all succeed, so a failed call uses up no key.
util::Result<Cursor> GlfwWindow::CreateCursor(const std::string& imageFile, int xhot, int yhot) {
  auto bytes = readDiskFile(imageFile);
  if (!bytes) return bytes.error();
  auto img = image::Decode(*bytes, imageFile);
  if (!img) return img.error();
  CursorPtr cursor(cursorOf(*img, xhot, yhot));
  if (!cursor) return glfwFailure("cannot create the cursor");
  // Custom keys start at DiagResize2Cursor + 1 and only grow until DisposeAllCustomCursors resets
  // the count.
  cursors_[++lastCursorKey_] = std::move(cursor);
  return lastCursorKey_;
}

void GlfwWindow::DisposeAllCustomCursors() {
  // Erasing destroys each GLFW cursor through CursorDeleter; the built-in keys up to
  // DiagResize2Cursor stay.
  std::erase_if(cursors_, [](const auto& entry) { return entry.first > DiagResize2Cursor; });
  lastCursorKey_ = DiagResize2Cursor;
}

void GlfwWindow::SetCursor(Cursor cursor) {
  const auto it = cursors_.find(cursor);
  // An unknown key is logged and the current cursor stays as it is.
  if (it == cursors_.end()) {
    Log().Error("SetCursor: no cursor %d", cursor);
    return;
  }
  glfwSetCursor(window_.get(), it->second.get());
}

bool GlfwWindow::HasCursor(Cursor cursor) const {
  const auto it = cursors_.find(cursor);
  return it != cursors_.end() && it->second != nullptr;
}

gls::GLS& GlfwWindow::Gls() {
  // gls_ is null after Destroy, or when open failed before creating it.
  if (!gls_) util::Panic("Gls: the window and its GL state are destroyed");
  return *gls_;
}

void WatchDisplayConnection(DisplayLostHandler handler) { displaywatch::StartConnection(handler); }

void GlfwWindow::WatchDisplay(DisplayLostHandler handler) {
  // Starts the connection's part again, so the handler and Xlib's handlers are in place even
  // without an earlier WatchDisplayConnection call; only then are the window's own ids watched.
  displaywatch::StartConnection(handler);
  displaywatch::StartWindow(window_.get());
}

void GlfwWindow::Destroy() {
  // Stops watching first, so errors naming the window while it is torn down keep their usual
  // handling; then everything is released in dependency order, GLFW last.
  displaywatch::Stop();
  cursors_.clear();
  gls_.reset();
  window_.reset();
  glfw_.reset();
  pinnedThread_ = {};
}

std::pair<int, int> GlfwWindow::GetFramebufferSize() const {
  int width = 0, height = 0;
  glfwGetFramebufferSize(window_.get(), &width, &height);
  return {width, height};
}

std::pair<int, int> GlfwWindow::GetSize() const {
  int width = 0, height = 0;
  glfwGetWindowSize(window_.get(), &width, &height);
  return {width, height};
}

void GlfwWindow::SetFullScreen(bool full) {
  // Returning when nothing changes keeps a second full-screen request from saving the full-screen
  // geometry as the one to return to.
  if (full == fullscreen_) return;
  GLFWwindow* w = window_.get();
  if (!full) {
    // Restores the position and size saved when entering full screen; a windowed mode has no
    // refresh rate to request.
    glfwSetWindowMonitor(w, nullptr, lastX_, lastY_, lastWidth_, lastHeight_, GLFW_DONT_CARE);
    fullscreen_ = false;
    return;
  }
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
  // With no monitor or mode, nothing is saved and fullscreen_ stays false.
  if (mode == nullptr) {
    Log().Error("SetFullScreen: no primary monitor or video mode, staying windowed");
    return;
  }
  glfwGetWindowPos(w, &lastX_, &lastY_);
  glfwGetWindowSize(w, &lastWidth_, &lastHeight_);
  // Takes the monitor's current mode whole: its width, height and refresh rate.
  glfwSetWindowMonitor(w, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
  fullscreen_ = true;
}

void GlfwWindow::PollEvents() {
  // Checked only in builds without NDEBUG.
  assert(std::this_thread::get_id() == pinnedThread_ && "GLFW is used from its own thread only");
  glfwPollEvents();
}

// Valid only for the window whose user pointer `open` set; it is the only window the callbacks are
// installed on.
GlfwWindow& GlfwWindow::of(GLFWwindow* w) { return *static_cast<GlfwWindow*>(glfwGetWindowUserPointer(w)); }

void GlfwWindow::onKey(GLFWwindow* w, int key, int /*scancode*/, int action, int mods) {
  GlfwWindow& win = of(w);
  // The record and mods_ change even when the action is unknown and nothing is dispatched.
  win.keyEv_ = {key, mods};
  win.mods_ = mods;
  // Subscribers get a pointer to the member record, which the next key event overwrites.
  if (const char* name = eventFor(kKeyEvents, action)) win.Dispatch(name, &win.keyEv_);
}

void GlfwWindow::onChar(GLFWwindow* w, unsigned int codepoint, int mods) {
  GlfwWindow& win = of(w);
  win.charEv_ = {static_cast<char32_t>(codepoint), mods};
  win.Dispatch(OnChar, &win.charEv_);
}

void GlfwWindow::onMouseButton(GLFWwindow* w, int button, int action, int mods) {
  GlfwWindow& win = of(w);
  double x = 0, y = 0;
  // The button event carries the cursor position at the moment GLFW reports the button.
  glfwGetCursorPos(w, &x, &y);
  win.mouseEv_ = {static_cast<float>(x), static_cast<float>(y), button, mods};
  if (const char* name = eventFor(kButtonEvents, action)) win.Dispatch(name, &win.mouseEv_);
}

void GlfwWindow::onWindowSize(GLFWwindow* w, int width, int height) {
  GlfwWindow& win = of(w);
  win.sizeEv_ = {width, height};
  // The scale is updated before dispatch, so subscribers read the new value.
  win.updateScale(width, height);
  win.Dispatch(OnWindowSize, &win.sizeEv_);
}

void GlfwWindow::onWindowPos(GLFWwindow* w, int x, int y) {
  GlfwWindow& win = of(w);
  win.posEv_ = {x, y};
  win.Dispatch(OnWindowPos, &win.posEv_);
}

void GlfwWindow::onWindowFocus(GLFWwindow* w, int focused) {
  GlfwWindow& win = of(w);
  win.focusEv_ = {focused == GLFW_TRUE};
  win.Dispatch(OnWindowFocus, &win.focusEv_);
}

void GlfwWindow::onCursorPos(GLFWwindow* w, double x, double y) {
  GlfwWindow& win = of(w);
  // Cursor and scroll events carry the mods of the latest key event, not the current key state.
  win.cursorEv_ = {static_cast<float>(x), static_cast<float>(y), win.mods_};
  win.Dispatch(OnCursor, &win.cursorEv_);
}

void GlfwWindow::onScroll(GLFWwindow* w, double xoff, double yoff) {
  GlfwWindow& win = of(w);
  win.scrollEv_ = {static_cast<float>(xoff), static_cast<float>(yoff), win.mods_};
  win.Dispatch(OnScroll, &win.scrollEv_);
}

util::Status Init(int width, int height, const std::string& title) {
  // The window is stored only once open succeeds, so after a failed Init there is still no window
  // and Get panics.
  if (instance()) util::Panic("can only call window.Init() once");
  std::unique_ptr<GlfwWindow> w(new GlfwWindow());
  if (auto st = w->open(width, height, title); !st) return st;
  instance() = std::move(w);
  return {};
}

IWindow& Get() {
  if (!instance()) util::Panic("need to call window.Init() first");
  return *instance();
}

}  // namespace window
