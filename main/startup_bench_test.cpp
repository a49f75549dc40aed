// The start-up benchmark as a command-line program: what it refuses, and
// its runs of itself and of a baseline found through a path the shell
// would split.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "bench/bench.h"
#include "testsupport/child.h"

namespace {

const std::string kProgram = bench::ShellQuoted(STARTUP_BENCH);

// Refused before any run: without a display, status 2 and the reason, then the usage.
TEST(StartupBench, RefusesACommandLineItCannotReadWholly) {
  const struct {
    const char* args;
    const char* says;
  } cases[] = {
      {"--runs abc", "--runs: \"abc\" is not a whole number"},
      {"--runs 0", "--runs: \"0\" is below 1"},
      {"--step 0", "--step: \"0\" is not a number above 0"},
      {"--step 1s", "--step: \"1s\" is not a number above 0"},
      {"--baseline", "--baseline needs a value"},
      {"--runs 2 3", "unexpected argument \"3\""},
      {"--run 2", "unknown option --run"},
  };
  for (const auto& c : cases) {
    const auto r = testsupport::RunCommand("env -u DISPLAY " + kProgram + " " + c.args + " 2>&1");
    ASSERT_TRUE(r.exited) << c.args << ": signal " << r.signal << "\n" << r.output;
    EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
    EXPECT_EQ(r.output.rfind(std::string("startup_bench: ") + c.says + "\nusage: startup_bench ", 0), 0u)
        << c.args << "\n" << r.output;
  }
  const auto help = testsupport::RunCommand("env -u DISPLAY " + kProgram + " --help 2>&1");
  EXPECT_TRUE(help.exited && help.exitCode == 0) << help.output;
  EXPECT_EQ(help.output.rfind("usage: startup_bench ", 0), 0u) << help.output;
}

// Run from a folder whose name has a space and a quote, with itself as the
// baseline: every column has the first frame's time.
TEST(StartupBench, RunsItselfAndTheBaselineFoundThroughAnyPath) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "startup bench's $copy";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string link = (dir / "startup_bench").string();
  std::filesystem::create_symlink(STARTUP_BENCH, link);
  const auto r = testsupport::RunCommand(bench::ShellQuoted(link) + " --runs 1 --baseline " +
                                         bench::ShellQuoted(link) + " 2>&1");
  ASSERT_TRUE(r.exited && r.exitCode == 0) << r.output;
  const std::string title = "\nfirst frame on screen ";
  const size_t row = r.output.find(title);
  ASSERT_NE(row, std::string::npos) << r.output;
  const size_t cellsAt = row + title.size();
  std::istringstream cells(r.output.substr(cellsAt, r.output.find('\n', cellsAt) - cellsAt));
  int columns = 0;
  for (double ms = 0; cells >> ms; ++columns) EXPECT_GT(ms, 0) << r.output;
  EXPECT_EQ(columns, 4) << r.output;  // this and the baseline, each with two driver settings
  std::filesystem::remove_all(dir);
}

}  // namespace
