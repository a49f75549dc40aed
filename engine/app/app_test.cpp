// The application's whole life in a probe process: start-up, a few frames of
// the main loop, shutdown, with and without an audio device, and without a
// display; and X errors as its error handler reads them.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "testsupport/child.h"

namespace {

using Report = std::map<std::string, std::string>;

Report Parse(const std::string& output) {
  Report r;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) r[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return r;
}

struct AudioCase {
  const char* drivers;
  const char* audioContext;  // whether a context was current while running
};

class AppRun : public ::testing::TestWithParam<AudioCase> {};

TEST_P(AppRun, StartsRunsAndShutsDown) {
  const auto r = testsupport::RunCommand(std::string("ALSOFT_DRIVERS=") + GetParam().drivers + " " + APP_PROBE);
  ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.output;
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const Report got = Parse(r.output);

  const Report want = {
      // A second App returns the first object, window unchanged.
      {"same_object", "1"},
      {"width", "640"},
      {"height", "480"},
      {"audio_context", GetParam().audioContext},
      {"builtin_program", "1"},
      {"key_state_fed", "1"},
      // Every frame until the one that called Exit, with the application's
      // renderer and the time since the previous frame began.
      {"frames", "5"},
      {"same_renderer", "1"},
      {"steps_positive", "1"},
      {"steps_within_run", "1"},
      {"slow_frame_seen", "1"},
      // "app.OnExit" once, after the last frame, while window and sound are
      // still there; the device is closed afterwards.
      {"exits", "1"},
      {"exit_value_empty", "1"},
      {"frames_at_exit", "5"},
      {"gl_at_exit", "1"},
      {"audio_at_exit", GetParam().audioContext},
      {"audio_after_run", "0"},
      // The device closes once, with no context left on it.
      {"device_closes", GetParam().audioContext},
      {"contexts_left_at_device_close", "0"},
      // An X error about the window it destroyed is not read as its loss.
      {"late_window_error_as_usual", "1"},
  };
  for (const auto& [name, value] : want) {
    const auto it = got.find(name);
    ASSERT_NE(it, got.end()) << name << " missing from:\n" << r.output;
    EXPECT_EQ(it->second, value) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, AppRun,
                         ::testing::Values(AudioCase{"null", "1"}, AudioCase{"nosuchbackend", "0"}),
                         [](const auto& info) { return std::string(info.param.drivers); });

// Whether `output` is one line: `words`, ": " and a reason of the window
// system's own (its text is not ours to pin).
bool OneLineThenAReason(const std::string& output, const std::string& words) {
  const std::string head = words + ": ";
  return output.rfind(head, 0) == 0 && output.size() > head.size() + 1 && output.back() == '\n' &&
         output.find('\n') == output.size() - 1;
}

// The system lacks what the program needs: the window's error alone, then
// status 1. No abort: that would dump core for a fault that is not the
// program's. (The window's tests cover the other ways it cannot open.)
TEST(App, EndsWithTheWindowErrorAndStatus1WhenItCannotOpenOne) {
  const struct {
    const char* how;
    const char* prefix;  // of the command line
    const char* says;
  } cases[] = {
      {"a display name that names none", "DISPLAY=nowhere:99", "a display is required"},
      {"an 8-bit screen without GLX", "xvfb-run -a -s '-screen 0 640x480x8'", "OpenGL 3.3 core profile is required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const auto r = testsupport::RunCommand(std::string(c.prefix) + " " + APP_PROBE + " 2>&1");
    EXPECT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(OneLineThenAReason(r.output, c.says)) << r.output;
  }
}

// GLX's errors as the server numbers them, from the extension's first error,
// handed to the handler the application installed: those for a missing
// drawable or window that name the window say that another program
// destroyed it; another one goes to the handler that was there before.
TEST(App, ReadsGlxErrorsNamingTheWindowAsItsDestruction) {
  constexpr const char* kDestroyed = "the window was destroyed by another program\n";
  const struct {
    const char* error;
    const char* offset;  // from GLX's first error
    const char* names;   // "window" or its GLX "drawable"
    int status;
    const char* says;
  } cases[] = {
      {"GLXBadDrawable", "2", "drawable", 1, kDestroyed},
      {"GLXBadWindow", "12", "window", 1, kDestroyed},
      {"GLXBadContext", "0", "window", 0, "usual_errors=1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.error) + " naming the " + c.names);
    const auto r = testsupport::RunCommand(std::string("ALSOFT_DRIVERS=null ") + APP_PROBE + " glx-error " +
                                           c.offset + " " + c.names + " 2>&1");
    EXPECT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, c.status);
    EXPECT_EQ(r.output, c.says);
  }
}

// With no handler before the application's, another error goes to Xlib's
// default, as without the application: its text and status 1, but at once,
// not through exit(), whose static destructors would run under the threads
// that may still use those objects.
TEST(App, EndsWithXlibsTextAtOnceForAnotherErrorWhenNoHandlerCameBefore) {
  const auto r = testsupport::RunCommand(std::string("ALSOFT_DRIVERS=null ") + APP_PROBE +
                                         " glx-error 0 window xlib 2>&1");
  EXPECT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.output.rfind("X Error of failed request:  GLXBadContext\n", 0), 0u) << r.output;
  EXPECT_NE(r.output.find(" (GLX)\n"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("exit_handlers_ran"), std::string::npos) << r.output;
}

}  // namespace
