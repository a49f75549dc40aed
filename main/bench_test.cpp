// The benchmarks as command-line programs: what they refuse, how the frame
// benchmark leaves the audio device, the copies of other builds they run,
// found through paths that the shell would split, the runs, writes and
// reads that fail, and their starts with standard descriptors closed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/bench.h"
#include "testsupport/child.h"

namespace {

struct Program {
  const char* name;
  const char* path;
};
constexpr Program kFrames{"frames_bench", FRAMES_BENCH};
constexpr Program kStartup{"startup_bench", STARTUP_BENCH};
constexpr Program kText{"text_bench", TEXT_BENCH};

// Far longer than any of their runs here takes, even on a loaded machine.
constexpr int kLimitSeconds = 180;

// The command with its standard error merged into the output.
testsupport::ChildResult RunMerged(const std::string& command) { return testsupport::RunCommand(command + " 2>&1"); }

// A link to the program in a folder whose name has a space, a quote and a
// dollar sign.
std::string AwkwardLink(const Program& p) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / (std::string(p.name) + "'s $copy");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path link = dir / p.name;
  std::filesystem::create_symlink(p.path, link);
  return link.string();
}

// Refused before any window opens, so without a display: status 2, the
// reason after the program's name, then the usage.
TEST(Benchmarks, RefuseACommandLineTheyCannotReadWholly) {
  const struct {
    const Program& program;
    const char* args;
    const char* says;
  } cases[] = {
      {kFrames, "--frame 3", "unknown option --frame"},
      {kFrames, "--frames 3 5", "unexpected argument \"5\""},
      {kFrames, "--hide a", "--hide: \"a\" is not a whole number"},
      {kFrames, "--hide 1,,2", "--hide: \"\" is not a whole number"},
      {kFrames, "--frames 0", "--frames: \"0\" is below 1"},
      {kFrames, "--moment 23", "--moment: \"23\" is above 22"},
      {kFrames, "--size 320", "--size: \"320\" is not WIDTHxHEIGHT, such as 320x180"},
      {kFrames, "--dump", "--dump needs a value"},
      {kFrames, "--diff a", "--diff needs 2 values"},
      {kStartup, "--runs abc", "--runs: \"abc\" is not a whole number"},
      {kStartup, "--runs 0", "--runs: \"0\" is below 1"},
      {kStartup, "--step 0", "--step: \"0\" is not a number above 0"},
      {kStartup, "--step 1s", "--step: \"1s\" is not a number above 0"},
      {kStartup, "--baseline", "--baseline needs a value"},
      {kStartup, "--runs 2 3", "unexpected argument \"3\""},
      {kStartup, "--run 2", "unknown option --run"},
  };
  for (const auto& c : cases) {
    const std::string shown = std::string(c.program.name) + " " + c.args;
    const auto r = RunMerged("env -u DISPLAY " + bench::ShellQuoted(c.program.path) + " " + c.args);
    ASSERT_TRUE(r.exited) << shown << ": signal " << r.signal << "\n" << r.output;
    EXPECT_EQ(r.exitCode, 2) << shown << "\n" << r.output;
    const std::string name = c.program.name;
    EXPECT_EQ(r.output.rfind(name + ": " + c.says + "\nusage: " + name + " ", 0), 0u) << shown << "\n" << r.output;
  }
  for (const Program& p : {kFrames, kStartup}) {
    const auto help = RunMerged("env -u DISPLAY " + bench::ShellQuoted(p.path) + " --help");
    EXPECT_TRUE(help.exited && help.exitCode == 0) << p.name << "\n" << help.output;
    EXPECT_EQ(help.output.rfind(std::string("usage: ") + p.name + " ", 0), 0u) << help.output;
  }
}

// A folder made anew for a test, empty.
std::filesystem::path FreshDir(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A shell script of its own, made anew in a fresh folder: `body` after the
// interpreter's line.
std::filesystem::path Script(const std::string& name, const std::string& body) {
  const std::filesystem::path script = FreshDir(name) / name;
  std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

// A run of the other build that fails (one that is not there, one that
// ends with an error, one that prints without end), a picture that cannot
// be written (no folder, a full device) or read, standard output that
// cannot be written: status 1 and a line saying which.
TEST(Benchmarks, EndWithStatus1SayingWhatFailed) {
  const std::string missing = (FreshDir("bench-missing") / "build").string();
  const std::filesystem::path full = FreshDir("bench-full");
  std::filesystem::create_symlink("/dev/full", full / "moment-00.png");
  const std::string frames = " --frames 1 --size 64x36";
  const std::filesystem::path endless = Script("bench-endless", "exec yes");
  // An address space that a run's output, read without a bound, soon fills:
  // enough for the start-up benchmark, whose baseline runs first (the frame
  // benchmark's own run comes first, and its GL driver needs more). None
  // under the address sanitizer, which cannot run in one.
#if defined(__SANITIZE_ADDRESS__)
  const std::string limited;
#else
  const std::string limited = "ulimit -v 262144 && ";
#endif
  const std::string cannotWrite = ": cannot write standard output: No space left on device\n";
  const struct {
    const Program& program;
    std::string args;
    std::string says;
    std::string output = "&2";  // where standard output goes; by default, read with standard error
    std::string before = "";    // shell commands run first
  } cases[] = {
      {kFrames, "--rounds 1 --against " + bench::ShellQuoted(missing) + frames,
       "frames_bench: a run of " + missing + " failed: exit status 127\n"},
      {kFrames, "--rounds 1 --against /bin/false" + frames,
       "frames_bench: a run of /bin/false failed: exit status 1\n"},
      {kFrames, "--moment 0 --dump " + bench::ShellQuoted(missing) + frames,
       "frames_bench: cannot write " + missing + "/moment-00.png: No such file or directory\n"},
      {kFrames, "--moment 0 --dump " + bench::ShellQuoted(full.string()) + frames,
       "frames_bench: cannot write " + full.string() + "/moment-00.png: No space left on device\n"},
      {kFrames, "--diff " + bench::ShellQuoted(missing) + " " + bench::ShellQuoted(missing),
       "moment  0: cannot open " + missing + "/moment-00.png: No such file or directory\n"},
      {kFrames, "--moment 0" + frames, "frames_bench" + cannotWrite, "/dev/full"},
      {kFrames, "--help", "frames_bench" + cannotWrite, "/dev/full"},
      {kStartup, "--runs 1 --baseline " + bench::ShellQuoted(missing),
       "run 1 (baseline, default) failed: exit status 127\n"},
      {kStartup, "--runs 1 --baseline " + bench::ShellQuoted(endless.string()),
       "run 1 (baseline, default) failed: it wrote more than 16 MiB\n", "&2", limited},
      // A run's report: the demo's own lines and a report longer than the
      // buffer may meet the full device before the end, which leaves no reason.
      {kStartup, "--child 0 10", "startup_bench: cannot write standard output", "/dev/full"},
      {kStartup, "--help", "startup_bench" + cannotWrite, "/dev/full"},
      {kText, "--benchmark_list_tests", "text_bench" + cannotWrite, "/dev/full"},
  };
  for (const auto& c : cases) {
    const std::string shown = std::string(c.program.name) + " " + c.args + " >" + c.output;
    const auto r = testsupport::RunCommand(c.before + "ALSOFT_DRIVERS=null " + bench::ShellQuoted(c.program.path) +
                                           " " + c.args + " 2>&1 >" + c.output);
    const std::string head = r.output.substr(0, 4096);  // not all of an endless run's
    ASSERT_TRUE(r.exited) << shown << ": signal " << r.signal << "\n" << head;
    EXPECT_EQ(r.exitCode, 1) << shown << "\n" << head;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << shown << "\n" << head;
  }
}

// Started with standard descriptors closed, a benchmark keeps its display
// connection and files off them and ends: a table with nowhere to go as for
// a full device (status 1 and the line, or status 1 alone when standard
// error is closed too), an error with nowhere to go with status 1 alone.
// The runs of other builds it starts get all three open (the stand-in ends
// with status 1 on one that is closed). A hang ends at the time limit,
// status 124.
TEST(Benchmarks, EndAsUsualWithStandardDescriptorsClosed) {
  const std::string opened = bench::ShellQuoted(
      Script("bench-descriptors", "for fd in 0 1 2; do [ -e /proc/self/fd/$fd ] || exit 1; done").string());
  const std::string frames = " --frames 1 --size 64x36";
  const std::string closedOutput = ": cannot write standard output: Bad file descriptor\n";
  const struct {
    const Program& program;
    std::string args;
    const char* closes;  // redirections, after standard error is put with standard output
    int status;
    std::string begins;  // what it writes to either begins with
  } cases[] = {
      {kFrames, "--moment 0" + frames, ">&-", 1, "frames_bench" + closedOutput},
      {kFrames, "--moment 0" + frames, ">&- 2>&-", 1, ""},
      {kFrames, "--moment 0" + frames, "<&- >&- 2>&-", 1, ""},
      {kFrames, "--moment 0 --hide 2,9999" + frames, "2>&-", 1, ""},
      {kFrames, "--help", ">&-", 1, "frames_bench" + closedOutput},
      {kFrames, "--rounds 1 --against " + opened + frames, "<&- 2>&-", 0, "moment scene     W   other ms"},
      // As on a full device, the demo's own lines may meet it before the end, which leaves no reason.
      {kStartup, "--child 0 10", ">&-", 1, "startup_bench: cannot write standard output"},
      {kStartup, "--runs 1 --baseline " + opened, "<&-", 0, "Start-up of the demo: medians of 1 runs"},
      {kText, "--benchmark_list_tests", ">&-", 1, "text_bench" + closedOutput},
  };
  for (const auto& c : cases) {
    const std::string shown = std::string(c.program.name) + " " + c.args + " " + c.closes;
    const auto r = testsupport::RunCommand("ALSOFT_DRIVERS=null timeout -k 10 " + std::to_string(kLimitSeconds) + " " +
                                           bench::ShellQuoted(c.program.path) + " " + c.args + " 2>&1 " + c.closes);
    ASSERT_TRUE(r.exited) << shown << ": signal " << r.signal << "\n" << r.output;
    EXPECT_EQ(r.exitCode, c.status) << shown << "\n" << r.output;
    EXPECT_EQ(r.output.rfind(c.begins, 0), 0u) << shown << "\n" << r.output;
  }
}

// Counted by the library preloaded ahead of OpenAL, which says at the
// process's end how many devices were left open.
TEST(FramesBench, ClosesTheAudioDeviceBeforeItEnds) {
  const std::string preload = "LD_PRELOAD=" + bench::ShellQuoted(OPEN_AUDIO_DEVICES) + "${LD_PRELOAD:+:$LD_PRELOAD}";
  const auto r = RunMerged("ALSOFT_DRIVERS=null " + preload + " " + bench::ShellQuoted(kFrames.path) +
                           " --moment 0 --frames 1 --size 64x36");
  ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.output;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("moment  0 scene  0 "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("audio_devices_open_at_exit=0\n"), std::string::npos) << r.output;
}

// A child to hide that the scene lacks is known only once the demo is
// built: a message and a failure status, not a crash.
TEST(FramesBench, RefusesToHideAChildTheSceneLacks) {
  const auto r = RunMerged("ALSOFT_DRIVERS=null " + bench::ShellQuoted(kFrames.path) +
                           " --moment 0 --frames 1 --size 64x36 --hide 2,9999");
  ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.output;
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("no scene child 9999 to hide"), std::string::npos) << r.output;
}

// Itself run through an awkward path, against the same: each moment gets a
// time of each.
TEST(FramesBench, RunsAnotherBuildFoundThroughAnyPath) {
  const std::string link = bench::ShellQuoted(AwkwardLink(kFrames));
  const auto r =
      RunMerged("ALSOFT_DRIVERS=null " + link + " --against " + link + " --rounds 1 --frames 1 --size 64x36");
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
}

// Itself run through an awkward path, with the same as its baseline: every
// column has the first frame's time.
TEST(StartupBench, RunsItselfAndTheBaselineFoundThroughAnyPath) {
  const std::string link = bench::ShellQuoted(AwkwardLink(kStartup));
  const auto r = RunMerged(link + " --runs 1 --baseline " + link);
  ASSERT_TRUE(r.exited && r.exitCode == 0) << r.output;
  const std::string title = "\nfirst frame on screen ";
  const size_t row = r.output.find(title);
  ASSERT_NE(row, std::string::npos) << r.output;
  const size_t cellsAt = row + title.size();
  std::istringstream cells(r.output.substr(cellsAt, r.output.find('\n', cellsAt) - cellsAt));
  int columns = 0;
  for (double ms = 0; cells >> ms; ++columns) EXPECT_GT(ms, 0) << r.output;
  EXPECT_EQ(columns, 4) << r.output;  // this and the baseline, each with two driver settings
}

}  // namespace
