// The application's whole life in a probe process: start-up, a few frames of
// the main loop, shutdown, with and without an audio device, and without a
// display.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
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
  // The library's warnings go to a file of their own.
  const std::string alLog = ::testing::TempDir() + "openal." + GetParam().drivers + ".log";
  std::remove(alLog.c_str());
  const auto r = testsupport::RunCommand(std::string("ALSOFT_LOGLEVEL=2 ALSOFT_LOGFILE=") + alLog +
                                         " ALSOFT_DRIVERS=" + GetParam().drivers + " " + APP_PROBE);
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
  };
  for (const auto& [name, value] : want) {
    const auto it = got.find(name);
    ASSERT_NE(it, got.end()) << name << " missing from:\n" << r.output;
    EXPECT_EQ(it->second, value) << name;
  }
  // The library warns from alcCloseDevice when it has to release a context
  // left alive on the device.
  std::ifstream in(alLog);
  const std::string log{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(log.find("alcCloseDevice"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Devices, AppRun,
                         ::testing::Values(AudioCase{"null", "1"}, AudioCase{"nosuchbackend", "0"}),
                         [](const auto& info) { return std::string(info.param.drivers); });

// The abort says what is missing, then the window system's words.
TEST(App, AbortsWithTheWindowErrorWhenItCannotOpenOne) {
  const struct {
    const char* env;
    const char* says;
  } cases[] = {
      {"env -u DISPLAY", "a display is required: X11: The DISPLAY environment variable is missing\n"},
      {"MESA_GL_VERSION_OVERRIDE=3.2", "OpenGL 3.3 core profile is required: GLX: "},
  };
  for (const auto& c : cases) {
    const auto r = testsupport::RunCommand(std::string(c.env) + " " + APP_PROBE + " 2>&1");
    EXPECT_FALSE(r.exited && r.exitCode == 0) << r.output;
    EXPECT_EQ(r.output.rfind(c.says, 0), 0u) << r.output;
    EXPECT_EQ(r.output.find("same_object"), std::string::npos) << r.output;
  }
}

}  // namespace
