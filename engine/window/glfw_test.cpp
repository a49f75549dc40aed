// The window under a real X server (Xvfb): context, size and full-screen
// changes, the callbacks' translation into events, and real input sent with
// xdotool. One window per process, as in the program.
#include "window/glfw.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "gls/glapi.h"
#include "gui/assets/assets.h"
#include "testsupport/child.h"
#include "util/result.h"
#include "window/keystate.h"

namespace {

using namespace std::chrono_literals;

// The process id keeps the title unique, so xdotool's exact-name search finds only this process's
// window.
const std::string& Title() {
  static const std::string title = util::Sprintf("window test %d", static_cast<int>(getpid()));
  return title;
}

// The window is made on first use and kept for the whole process; without a display the test
// binary aborts with a hint instead of failing test by test.
window::GlfwWindow& Win() {
  static window::GlfwWindow* const win = [] {
    auto st = window::Init(800, 600, Title());
    if (!st) {
      std::fprintf(stderr, "window::Init: %s (is there a display? run under xvfb-run)\n", st.error().message.c_str());
      std::abort();
    }
    // Init's window is the GlfwWindow behind Get, so the cast reaches its extra members such as
    // PollEvents and Handle.
    return &dynamic_cast<window::GlfwWindow&>(window::Get());
  }();
  return *win;
}

GLFWwindow* Handle() { return Win().Handle(); }

// Polls the window's events until `done` holds; false after five seconds.
bool PollUntil(const std::function<bool()>& done) {
  // `done` is checked after every poll, including the one that passes the deadline.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  for (;;) {
    Win().PollEvents();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
}

// Keeps a copy of every event of the given names and the address it came in.
template <typename Record>
class Recorder {
 public:
  // `at` keeps the address the event came in at, so tests can check that one record is reused.
  struct Seen {
    std::string name;
    Record ev;
    const Record* at;
  };

  Recorder(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      // The Recorder's address is the subscription ID, which lets the destructor unsubscribe every
      // name at once. The event arrives as a std::any holding a pointer to the window's record,
      // and the record is copied before the next event overwrites it.
      Win().SubscribeID(name, this, [this](const std::string& n, const std::any& ev) {
        const Record* r = std::any_cast<Record*>(ev);
        seen.push_back({n, *r, r});
      });
    }
  }
  // Unsubscribing keeps a destroyed Recorder from being called by later tests' events.
  ~Recorder() { Win().UnsubscribeAllID(this); }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // The first event named `name` that satisfies `match`, or null.
  const Seen* Find(const std::string& name, const std::function<bool(const Record&)>& match) const {
    for (const Seen& s : seen) {
      if (s.name == name && match(s.ev)) return &s;
    }
    return nullptr;
  }
  // Also returns true for an event already recorded before the call.
  bool Await(const std::string& name, const std::function<bool(const Record&)>& match) {
    return PollUntil([&] { return Find(name, match) != nullptr; });
  }

  std::vector<Seen> seen;
};

// Leaves the window as the other tests expect it; an ASSERT failure ends only this helper, and the
// caller's test is still marked failed.
void BackToWindowed800x600() {
  Win().SetFullScreen(false);
  glfwSetWindowSize(Handle(), 800, 600);
  ASSERT_TRUE(PollUntil([] { return Win().GetSize() == std::pair(800, 600); }));
}

TEST(WindowDeathTest, GetBeforeInitAndASecondInitAbort) {
  // The threadsafe style re-runs the binary for each death statement, so the child starts without
  // the window earlier tests made.
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no window yet
  EXPECT_DEATH(window::Get(), "need to call window.Init\\(\\) first");
  EXPECT_DEATH(
      {
        Win();
        (void)window::Init(100, 100, "second");
      },
      "can only call window.Init\\(\\) once");
}

// A failed Init says first what the program needs, then GLFW's reason (its
// words are GLFW's to change), and leaves no window.
TEST(WindowDeathTest, InitFailuresSayWhatIsNeededThenWhyAndLeaveNoWindow) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each case spoils the environment in the death test's child only, leaving the main process's
  // window untouched.
  const struct {
    std::function<void()> spoil;
    const char* says;
  } cases[] = {
      {[] { unsetenv("DISPLAY"); }, "a display is required"},
      // Mesa then offers no 3.3 core context.
      {[] { setenv("MESA_GL_VERSION_OVERRIDE", "3.2", 1); }, "OpenGL 3.3 core profile is required"},
  };
  for (const auto& c : cases) {
    EXPECT_DEATH(
        {
          c.spoil();
          auto st = window::Init(100, 100, "nowhere");
          std::fprintf(stderr, "Init: %s\n", st.ok() ? "ok" : st.error().message.c_str());
          window::Get();
        },
        std::string("Init: ") + c.says + ": [^\n]+\n.*need to call window.Init\\(\\) first");
  }
}

TEST(WindowDeathTest, GlsAbortsOnceTheWindowIsDestroyed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Win().Destroy();
        Win().Gls();
      },
      "Gls: the window and its GL state are destroyed");
}

TEST(Window, OpensWithA33CoreContextStateAndCursors) {
  window::GlfwWindow& win = Win();
  EXPECT_EQ(glfwGetCurrentContext(), Handle());
  GLint major = 0, minor = 0, profile = 0;
  gls::glGetIntegerv(GL_MAJOR_VERSION, &major);
  gls::glGetIntegerv(GL_MINOR_VERSION, &minor);
  gls::glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  // major * 10 + minor compares versions as one number, so 3.3 gives 33 and 4.5 gives 45.
  EXPECT_GE(major * 10 + minor, 33);
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
  EXPECT_EQ(&win.Gls(), &window::Get().Gls());

  EXPECT_EQ(win.GetSize(), std::pair(800, 600));
  EXPECT_EQ(win.GetFramebufferSize(), std::pair(800, 600));
  EXPECT_EQ(win.GetScale(), std::pair(1.0, 1.0));
  EXPECT_FALSE(win.FullScreen());
  // Keys 0 through DiagResize2Cursor are the six standard shapes and the two image cursors, all of
  // which open created.
  for (window::Cursor c = window::ArrowCursor; c <= window::DiagResize2Cursor; c++) {
    EXPECT_TRUE(win.HasCursor(c)) << c;
    win.SetCursor(c);
  }
  // 8 is the first custom key, and none has been created yet.
  EXPECT_FALSE(win.HasCursor(8));
}

TEST(Window, SizeChangesArriveAsOnWindowSize) {
  Recorder<window::SizeEvent> sizes({window::OnWindowSize});
  glfwSetWindowSize(Handle(), 640, 480);
  ASSERT_TRUE(sizes.Await(window::OnWindowSize, [](auto& e) { return e.Width == 640 && e.Height == 480; }));
  EXPECT_EQ(Win().GetSize(), std::pair(640, 480));
  // The framebuffer follows the window's size here, so the scale stays 1.
  EXPECT_EQ(Win().GetScale(), std::pair(1.0, 1.0));
  BackToWindowed800x600();
}

TEST(Window, FullScreenTakesThePrimaryMonitorsModeAndReturns) {
  window::GlfwWindow& win = Win();
  // A known windowed position to check that leaving full screen restores it.
  glfwSetWindowPos(Handle(), 50, 60);
  ASSERT_TRUE(PollUntil([] {
    int x, y;
    glfwGetWindowPos(Handle(), &x, &y);
    return x == 50 && y == 60;
  }));
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  ASSERT_NE(monitor, nullptr);
  const GLFWvidmode* mode = glfwGetVideoMode(monitor);
  ASSERT_NE(mode, nullptr);

  Recorder<window::SizeEvent> sizes({window::OnWindowSize});
  win.SetFullScreen(true);
  ASSERT_TRUE(
      sizes.Await(window::OnWindowSize, [&](auto& e) { return e.Width == mode->width && e.Height == mode->height; }));
  // A second request while already in full screen must change nothing, so the return below still
  // goes to 800 x 600 at 50, 60.
  win.SetFullScreen(true);  // already: must not save the full-screen geometry as the one to return to
  EXPECT_TRUE(win.FullScreen());
  EXPECT_EQ(glfwGetWindowMonitor(Handle()), monitor);
  EXPECT_EQ(win.GetSize(), std::pair(mode->width, mode->height));

  win.SetFullScreen(false);
  ASSERT_TRUE(sizes.Await(window::OnWindowSize, [](auto& e) { return e.Width == 800 && e.Height == 600; }));
  EXPECT_FALSE(win.FullScreen());
  EXPECT_EQ(glfwGetWindowMonitor(Handle()), nullptr);
  EXPECT_EQ(win.GetSize(), std::pair(800, 600));
  EXPECT_TRUE(PollUntil([] {
    int x, y;
    glfwGetWindowPos(Handle(), &x, &y);
    return x == 50 && y == 60;
  }));
}

TEST(Window, CustomCursorsTakeTheKeysAfterTheBuiltinOnes) {
  window::GlfwWindow& win = Win();
  const std::string file = testing::TempDir() + "window_test_cursor.png";
  {
    // A built-in cursor image copied to a temporary file, so CreateCursor has a real PNG to read
    // from disk.
    const std::vector<uint8_t> png = assets::MustAsset("cursors/diag1.png");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  }
  // The built-in keys end at DiagResize2Cursor, so custom keys begin at 8.
  for (window::Cursor want : {8, 9}) {
    auto key = win.CreateCursor(file, 8, 8);
    ASSERT_TRUE(key.ok()) << key.error().message;
    EXPECT_EQ(*key, want);
    EXPECT_TRUE(win.HasCursor(want));
  }
  win.SetCursor(9);

  auto missing = win.CreateCursor(file + ".none", 0, 0);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "open " + file + ".none: cannot read the file");
  // The file exists and reads, but its bytes do not decode as an image.
  auto notAnImage = win.CreateCursor("/proc/self/cmdline", 0, 0);
  EXPECT_FALSE(notAnImage.ok());

  win.DisposeAllCustomCursors();
  EXPECT_FALSE(win.HasCursor(8));
  EXPECT_FALSE(win.HasCursor(9));
  EXPECT_TRUE(win.HasCursor(window::DiagResize2Cursor));
  // After disposal the numbering restarts, so the same key 8 comes back.
  auto again = win.CreateCursor(file, 8, 8);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, 8);
  win.DisposeAllCustomCursors();
  std::remove(file.c_str());
}

// The callback GLFW calls for the window, as installed by Init.
template <typename Fn>
Fn Installed(Fn (*set)(GLFWwindow*, Fn)) {
  // Setting a GLFW callback returns the previous one: setting null and then restoring reads the
  // installed callback without changing it. Tests then call it directly, which lets them pass
  // actions GLFW itself would not send.
  const Fn fn = set(Handle(), nullptr);
  set(Handle(), fn);
  return fn;
}

TEST(WindowCallbacks, KeyAndButtonActionsPickTheirEvents) {
  const auto key = Installed(glfwSetKeyCallback);
  const auto button = Installed(glfwSetMouseButtonCallback);
  Recorder<window::KeyEvent> keys({window::OnKeyDown, window::OnKeyUp, window::OnKeyRepeat});
  Recorder<window::MouseEvent> buttons({window::OnMouseDown, window::OnMouseUp});
  const struct {
    int action;
    const char* keyEvent;
    const char* buttonEvent;
  } cases[] = {{GLFW_RELEASE, "w.OnKeyUp", "w.OnMouseUp"},
               {GLFW_PRESS, "w.OnKeyDown", "w.OnMouseDown"},
               {GLFW_REPEAT, "w.OnKeyRepeat", nullptr},
               {3, nullptr, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    keys.seen.clear();
    buttons.seen.clear();
    // Direct calls dispatch at once, so the records can be checked without polling.
    key(Handle(), 65, 38, c.action, GLFW_MOD_CONTROL);
    button(Handle(), GLFW_MOUSE_BUTTON_MIDDLE, c.action, GLFW_MOD_ALT);
    ASSERT_EQ(keys.seen.size(), c.keyEvent ? 1u : 0u);
    ASSERT_EQ(buttons.seen.size(), c.buttonEvent ? 1u : 0u);
    if (c.keyEvent) {
      EXPECT_EQ(keys.seen[0].name, c.keyEvent);
      EXPECT_EQ(keys.seen[0].ev.Key, 65);
      EXPECT_EQ(keys.seen[0].ev.Mods, GLFW_MOD_CONTROL);
    }
    if (c.buttonEvent) {
      EXPECT_EQ(buttons.seen[0].name, c.buttonEvent);
      EXPECT_EQ(buttons.seen[0].ev.Button, GLFW_MOUSE_BUTTON_MIDDLE);
      EXPECT_EQ(buttons.seen[0].ev.Mods, GLFW_MOD_ALT);
    }
  }
}

TEST(WindowCallbacks, CursorAndScrollCarryTheLatestKeyMods) {
  const auto key = Installed(glfwSetKeyCallback);
  const auto cursor = Installed(glfwSetCursorPosCallback);
  const auto scroll = Installed(glfwSetScrollCallback);
  const auto button = Installed(glfwSetMouseButtonCallback);
  Recorder<window::CursorEvent> cursors({window::OnCursor});
  Recorder<window::ScrollEvent> scrolls({window::OnScroll});
  Recorder<window::MouseEvent> buttons({window::OnMouseDown});

  key(Handle(), GLFW_KEY_LEFT_SHIFT, 50, GLFW_PRESS, GLFW_MOD_SHIFT);
  cursor(Handle(), 5.5, 6.25);
  scroll(Handle(), 0.5, -2);
  // A button event carries the mods it is given, not the latest key mods.
  button(Handle(), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, GLFW_MOD_SUPER);  // brings its own bits
  // Action 7 dispatches no key event, yet the ALT mods it brings are what the next cursor and
  // scroll events carry.
  key(Handle(), GLFW_KEY_A, 38, 7, GLFW_MOD_ALT);                        // an unknown action still sets them
  cursor(Handle(), 7, 8);
  scroll(Handle(), 0, 1);

  ASSERT_EQ(cursors.seen.size(), 2u);
  ASSERT_EQ(scrolls.seen.size(), 2u);
  ASSERT_EQ(buttons.seen.size(), 1u);
  EXPECT_EQ(cursors.seen[0].ev.Mods, GLFW_MOD_SHIFT);
  EXPECT_EQ(scrolls.seen[0].ev.Mods, GLFW_MOD_SHIFT);
  EXPECT_EQ(scrolls.seen[0].ev.Xoffset, 0.5f);
  EXPECT_EQ(scrolls.seen[0].ev.Yoffset, -2.0f);
  EXPECT_EQ(buttons.seen[0].ev.Mods, GLFW_MOD_SUPER);
  EXPECT_EQ(cursors.seen[1].ev.Mods, GLFW_MOD_ALT);
  EXPECT_EQ(scrolls.seen[1].ev.Mods, GLFW_MOD_ALT);

  // One record per kind, overwritten by the next event.
  EXPECT_EQ(cursors.seen[0].at, cursors.seen[1].at);
  EXPECT_EQ(cursors.seen[0].ev.Xpos, 5.5f);
  EXPECT_EQ(cursors.seen[1].at->Xpos, 7.0f);
  EXPECT_EQ(cursors.seen[1].at->Ypos, 8.0f);
}

TEST(WindowCallbacks, CharPosFocusAndSizeFillTheirRecords) {
  Recorder<window::CharEvent> chars({window::OnChar});
  Recorder<window::PosEvent> positions({window::OnWindowPos});
  Recorder<window::FocusEvent> focus({window::OnWindowFocus});
  Recorder<window::SizeEvent> sizes({window::OnWindowSize});
  Installed(glfwSetCharModsCallback)(Handle(), 0x1F600, GLFW_MOD_SHIFT);
  Installed(glfwSetWindowPosCallback)(Handle(), -3, 12);
  Installed(glfwSetWindowFocusCallback)(Handle(), GLFW_FALSE);
  Installed(glfwSetWindowFocusCallback)(Handle(), GLFW_TRUE);
  // The framebuffer stays 800 x 600 at a window size of 400 x 300, so updateScale computes 800 /
  // 400 = 2.0 on both axes.
  Installed(glfwSetWindowSizeCallback)(Handle(), 400, 300);  // framebuffer still 800 x 600
  const auto scaled = Win().GetScale();
  // A size of 0 makes ScaleOf keep the previous 2.0.
  Installed(glfwSetWindowSizeCallback)(Handle(), 0, 0);  // minimised: the scale stays

  ASSERT_EQ(chars.seen.size(), 1u);
  EXPECT_EQ(chars.seen[0].ev.Char, U'\U0001F600');
  EXPECT_EQ(chars.seen[0].ev.Mods, GLFW_MOD_SHIFT);
  ASSERT_EQ(positions.seen.size(), 1u);
  EXPECT_EQ(positions.seen[0].ev.Xpos, -3);
  EXPECT_EQ(positions.seen[0].ev.Ypos, 12);
  ASSERT_EQ(focus.seen.size(), 2u);
  EXPECT_FALSE(focus.seen[0].ev.Focused);
  EXPECT_TRUE(focus.seen[1].ev.Focused);
  ASSERT_EQ(sizes.seen.size(), 2u);
  EXPECT_EQ(sizes.seen[0].ev.Width, 400);
  EXPECT_EQ(scaled, std::pair(2.0, 2.0));
  EXPECT_EQ(Win().GetScale(), std::pair(2.0, 2.0));
  // Back to 800 x 600, which brings the scale back to 1.0 for later tests.
  Installed(glfwSetWindowSizeCallback)(Handle(), 800, 600);
}

// Real input: xdotool sends X events through the server's test extension,
// keys to the focused window and the pointer's to the window under it.
std::string Xdotool(const std::string& args) {
  // The timeout keeps a hung xdotool from stalling the run; stderr joins stdout, so failures show
  // xdotool's own words.
  const auto r = testsupport::RunCommand("timeout 10 xdotool " + args + " 2>&1");
  EXPECT_TRUE(r.exited && r.exitCode == 0)
      << "xdotool " << args << ": " << r.output << (r.exitCode == 127 ? " (apt-get install xdotool)" : "");
  return r.output;
}

const std::string& WindowId() {
  static const std::string id = [] {
    // `--sync` waits until a visible window with exactly this title exists; the first line of
    // output is its id.
    const std::string out = Xdotool("search --sync --onlyvisible --name '^" + Title() + "$'");
    return out.substr(0, out.find('\n'));
  }();
  return id;
}

class RealInput : public testing::Test {
 protected:
  void SetUp() override {
    // Windowed at 800 x 600, so coordinates relative to the window match the ones the tests
    // expect.
    BackToWindowed800x600();
    ASSERT_FALSE(WindowId().empty());
    Xdotool("windowfocus --sync " + WindowId());
    // X's focus has to reach GLFW before keys are sent, since they go to the focused window.
    ASSERT_TRUE(PollUntil([] { return glfwGetWindowAttrib(Handle(), GLFW_FOCUSED) == GLFW_TRUE; }));
  }
};

TEST_F(RealInput, EscapeGoesDownAndUpInTheKeyState) {
  window::KeyState keys(Win());
  Recorder<window::KeyEvent> events({window::OnKeyDown, window::OnKeyUp});
  auto escape = [](const window::KeyEvent& e) { return e.Key == GLFW_KEY_ESCAPE; };

  Xdotool("keydown Escape");
  ASSERT_TRUE(events.Await(window::OnKeyDown, escape));
  // 256 is the value of GLFW_KEY_ESCAPE; the key state follows the same down and up events.
  EXPECT_TRUE(keys.Pressed(256));
  Xdotool("keyup Escape");
  ASSERT_TRUE(events.Await(window::OnKeyUp, escape));
  EXPECT_FALSE(keys.Pressed(256));
  EXPECT_EQ(events.seen.front().ev.Mods, 0);
}

TEST_F(RealInput, KeysCarryTheirModifiers) {
  Recorder<window::KeyEvent> keys({window::OnKeyDown, window::OnKeyUp});
  Recorder<window::CharEvent> chars({window::OnChar});
  Xdotool("keydown Shift_L key a keyup Shift_L");
  // Waiting for Shift's release means the 'a' key events in between have already been polled.
  ASSERT_TRUE(keys.Await(window::OnKeyUp, [](auto& e) { return e.Key == GLFW_KEY_LEFT_SHIFT; }));
  const auto* a = keys.Find(window::OnKeyDown, [](auto& e) { return e.Key == GLFW_KEY_A; });
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->ev.Mods, GLFW_MOD_SHIFT);
  // With Shift held, the character is the upper-case A, and its event carries Shift too.
  ASSERT_TRUE(chars.Await(window::OnChar, [](auto& e) { return e.Char == U'A'; }));
  EXPECT_EQ(chars.Find(window::OnChar, [](auto&) { return true; })->ev.Mods, GLFW_MOD_SHIFT);
}

TEST_F(RealInput, ButtonsArriveWithTheCursorPosition) {
  Recorder<window::CursorEvent> cursors({window::OnCursor});
  Recorder<window::MouseEvent> buttons({window::OnMouseDown, window::OnMouseUp});
  // Coordinates relative to the window, which the cursor event reports unchanged as 30, 40.
  Xdotool("mousemove --window " + WindowId() + " --sync 30 40");
  ASSERT_TRUE(cursors.Await(window::OnCursor, [](auto& e) { return e.Xpos == 30 && e.Ypos == 40; }));

  const struct {
    const char* xbutton;
    window::MouseButton button;
  } cases[] = {{"1", GLFW_MOUSE_BUTTON_LEFT}, {"3", GLFW_MOUSE_BUTTON_RIGHT}, {"2", GLFW_MOUSE_BUTTON_MIDDLE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xbutton);
    buttons.seen.clear();
    Xdotool(std::string("click ") + c.xbutton);
    ASSERT_TRUE(buttons.Await(window::OnMouseUp, [](auto&) { return true; }));
    // A click is one press and one release, press first, both at the cursor position set above.
    ASSERT_EQ(buttons.seen.size(), 2u);
    EXPECT_EQ(buttons.seen[0].name, "w.OnMouseDown");
    for (const auto& s : buttons.seen) {
      EXPECT_EQ(s.ev.Button, c.button);
      EXPECT_EQ(s.ev.Xpos, 30.0f);
      EXPECT_EQ(s.ev.Ypos, 40.0f);
      EXPECT_EQ(s.ev.Mods, 0);
    }
  }
}

TEST_F(RealInput, WheelClicksArriveAsScrolls) {
  Recorder<window::KeyEvent> keys({window::OnKeyUp});
  Recorder<window::ScrollEvent> scrolls({window::OnScroll});
  // The key press makes the latest key mods 0 again, since earlier tests left Shift or other mods
  // behind.
  Xdotool("mousemove --window " + WindowId() + " --sync 100 100 key b");
  ASSERT_TRUE(keys.Await(window::OnKeyUp, [](auto& e) { return e.Key == GLFW_KEY_B; }));  // latest mods: none

  const struct {
    const char* xbutton;
    float x, y;
  } cases[] = {{"4", 0, 1}, {"5", 0, -1}, {"6", 1, 0}, {"7", -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xbutton);
    scrolls.seen.clear();
    Xdotool(std::string("click ") + c.xbutton);
    ASSERT_TRUE(PollUntil([&] { return !scrolls.seen.empty(); }));
    EXPECT_EQ(scrolls.seen[0].ev.Xoffset, c.x);
    EXPECT_EQ(scrolls.seen[0].ev.Yoffset, c.y);
    EXPECT_EQ(scrolls.seen[0].ev.Mods, 0);
  }
}

TEST(ScaleOf, DividesUnlessTheWindowHasNoSize) {
  EXPECT_EQ(window::ScaleOf(1600, 800, 1), 2.0);
  EXPECT_EQ(window::ScaleOf(800, 800, 2), 1.0);
  EXPECT_EQ(window::ScaleOf(0, 0, 1.5), 1.5);
  // A negative size counts as no size too, so the previous scale is kept.
  EXPECT_EQ(window::ScaleOf(10, -1, 3), 3.0);
}

}  // namespace
