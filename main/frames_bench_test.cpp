// The frame benchmark as a command-line program: what it refuses, how it
// leaves the audio device, and another build's copy found through a path
// the shell would split.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "bench/bench.h"
#include "testsupport/child.h"

namespace {

const std::string kProgram = bench::ShellQuoted(FRAMES_BENCH);

// Refused before any window opens: without a display, status 2 and the
// reason, then the usage.
TEST(FramesBench, RefusesACommandLineItCannotReadWholly) {
  const struct {
    const char* args;
    const char* says;
  } cases[] = {
      {"--frame 3", "unknown option --frame"},
      {"--frames 3 5", "unexpected argument \"5\""},
      {"--hide a", "--hide: \"a\" is not a whole number"},
      {"--hide 1,,2", "--hide: \"\" is not a whole number"},
      {"--frames 0", "--frames: \"0\" is below 1"},
      {"--moment 23", "--moment: \"23\" is above 22"},
      {"--size 320", "--size: \"320\" is not WIDTHxHEIGHT, such as 320x180"},
      {"--dump", "--dump needs a value"},
      {"--diff a", "--diff needs 2 values"},
  };
  for (const auto& c : cases) {
    const auto r = testsupport::RunCommand("env -u DISPLAY " + kProgram + " " + c.args + " 2>&1");
    ASSERT_TRUE(r.exited) << c.args << ": signal " << r.signal << "\n" << r.output;
    EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
    EXPECT_EQ(r.output.rfind(std::string("frames_bench: ") + c.says + "\nusage: frames_bench ", 0), 0u)
        << c.args << "\n" << r.output;
  }
  const auto help = testsupport::RunCommand("env -u DISPLAY " + kProgram + " --help 2>&1");
  EXPECT_TRUE(help.exited && help.exitCode == 0) << help.output;
  EXPECT_EQ(help.output.rfind("usage: frames_bench ", 0), 0u) << help.output;
}

// The library says at its unloading what was left open.
TEST(FramesBench, ClosesTheAudioDeviceBeforeItEnds) {
  const auto r =
      testsupport::RunCommand("ALSOFT_DRIVERS=null " + kProgram + " --moment 0 --frames 1 --size 64x36 2>&1");
  ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.output;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("moment  0 scene  0 "), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("not closed"), std::string::npos) << r.output;
}

// Both programs run from a folder whose name has a space and a quote: each
// moment gets a time of each.
TEST(FramesBench, RunsAnotherBuildFoundThroughAnyPath) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "frames bench's $copy";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string link = (dir / "frames_bench").string();
  std::filesystem::create_symlink(FRAMES_BENCH, link);
  const auto r = testsupport::RunCommand("ALSOFT_DRIVERS=null " + bench::ShellQuoted(link) + " --against " +
                                         bench::ShellQuoted(link) + " --rounds 1 --frames 1 --size 64x36");
  ASSERT_TRUE(r.exited && r.exitCode == 0) << r.output;
  std::istringstream lines(r.output);
  std::string line;
  std::getline(lines, line);  // the heading
  size_t rows = 0;
  while (std::getline(lines, line)) {
    size_t moment = 0;
    long long scene = 0;
    double w = 0, other = 0, self = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%zu %lld %lf %lf %lf", &moment, &scene, &w, &other, &self), 5) << line;
    EXPECT_EQ(moment, rows) << line;
    EXPECT_TRUE(other > 0 && self > 0) << line;
    ++rows;
  }
  EXPECT_EQ(rows, 23u) << r.output;
  std::filesystem::remove_all(dir);
}

}  // namespace
