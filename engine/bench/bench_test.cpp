#include "bench/bench.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "testsupport/child.h"

namespace {

TEST(Median, IsTheMiddleOfTheSortedSamples) {
  const struct {
    std::vector<double> samples;
    double median;
  } cases[] = {
      {{3}, 3},
      {{5, 1, 3}, 3},
      {{2, 9, 2}, 2},
      {{1, 2}, 1.5},           // even: the mean of the two middle ones
      {{40, 10, 30, 20}, 25},  // whatever order they came in
      {{7, 1, 100, 3, 5, 2}, 4},
  };
  for (const auto& c : cases) EXPECT_EQ(bench::Median(c.samples), c.median) << ::testing::PrintToString(c.samples);
  EXPECT_TRUE(std::isnan(bench::Median({})));
}

// The shell hands each quoted word to the program as it was.
TEST(ShellQuoted, ReachesTheProgramAsOneWordUnchanged) {
  const char* const words[] = {"plain", "", "two words", "it's", "''", "$HOME", "`id`", "$(id)", "a\"b",
                               "back\\slash", "new\nline", "*", "~", "a;b|c&d", "-n", "#x"};
  for (const char* word : words) {
    const auto r = testsupport::RunCommand("printf '[%s]' " + bench::ShellQuoted(word));
    ASSERT_TRUE(r.exited && r.exitCode == 0) << word;
    EXPECT_EQ(r.output, std::string("[") + word + "]") << word;
  }
}

// The output whatever the end; an error for any end but status 0.
TEST(RunCommand, GivesTheOutputAndSaysHowItEndedUnlessWell) {
  const struct {
    const char* command;
    const char* output;
    const char* error;  // nullptr: ended well
  } cases[] = {
      {"printf 'a\\nb'", "a\nb", nullptr},
      {"printf out; echo err >&2; exit 3", "out", "exit status 3"},
      {"printf before; kill -9 $$", "before", "killed by signal 9"},
      {"/nonexistent/program 2>/dev/null", "", "exit status 127"},
  };
  for (const auto& c : cases) {
    const bench::CommandRun run = bench::RunCommand(c.command);
    EXPECT_EQ(run.output, c.output) << c.command;
    if (c.error == nullptr) {
      EXPECT_TRUE(run.ended.ok()) << c.command << ": " << run.ended.error().message;
    } else {
      ASSERT_FALSE(run.ended.ok()) << c.command;
      EXPECT_EQ(run.ended.error().message, c.error) << c.command;
    }
  }
}

// A peer that prints without end is read no further once it passes the
// bound: an error, not all of memory. In a child whose address space the
// output, read without a bound, soon fills.
TEST(RunCommand, StopsReadingAPeerThatPrintsWithoutEnd) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer cannot run in a limited address space";
#endif
  const auto r = testsupport::RunInChild([] {
    constexpr rlim_t kAddressSpace = 64 << 20;
    const rlimit addressSpace{kAddressSpace, kAddressSpace}, noCore{0, 0};
    if (setrlimit(RLIMIT_AS, &addressSpace) != 0 || setrlimit(RLIMIT_CORE, &noCore) != 0) _exit(126);
    const bench::CommandRun run = bench::RunCommand("yes");
    std::printf("%zu bytes of \"%s\": %s", run.output.size(), run.output.substr(0, 4).c_str(),
                run.ended.ok() ? "ended well" : run.ended.error().message.c_str());
  });
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "16777216 bytes of \"y\ny\n\": it wrote more than 16 MiB");
}

// Standard output that did not all get written turns status 0 into 1, said
// on standard error: whether the write is seen to fail at the end or was
// flushed, failing unseen, before it. A failure that FlushOutput gave is
// not said again.
TEST(EndOutput, EndsWithStatus1WhenStandardOutputWasNotAllWritten) {
  using Flush = void (*)();
  const Flush unflushed = [] {};
  const Flush unseen = [] { std::fflush(stdout); };
  const Flush given = [] { (void)bench::FlushOutput(); };
  const struct {
    const char* output;  // where standard output goes
    Flush before;
    int code;
    const char* says;  // on standard error, then the status
  } cases[] = {
      {"/dev/null", unflushed, 0, "status 0"},
      {"/dev/null", unseen, 2, "status 2"},
      {"/dev/full", unflushed, 0, "prog: cannot write standard output: No space left on device\nstatus 1"},
      {"/dev/full", unseen, 0, "prog: cannot write standard output\nstatus 1"},
      {"/dev/full", given, 1, "status 1"},
  };
  for (const auto& c : cases) {
    const auto r = testsupport::RunInChild([&] {
      dup2(STDOUT_FILENO, STDERR_FILENO);  // the pipe read
      const int out = open(c.output, O_WRONLY);
      if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(126);
      std::printf("a line, unended");  // flushed by no newline, whatever the buffering
      c.before();
      std::fprintf(stderr, "status %d", bench::EndOutput("prog", c.code));
    });
    EXPECT_TRUE(r.exited && r.exitCode == 0) << c.output << ": signal " << r.signal;
    EXPECT_EQ(r.output, c.says) << c.output << " " << c.says;
  }
}

// A closed one is held, so that the next file opened takes none of the
// three, yet a write there still fails as on the closed descriptor; those
// open stay as they were (standard output, the pipe read, gets the byte).
TEST(HoldStandardStreams, KeepsFilesOffTheClosedOnesWhoseWritesStillFail) {
  const struct {
    std::initializer_list<int> closed;
    const char* says;
  } cases[] = {
      {{}, "x|next above 2"},
      {{0}, "x|0: Bad file descriptor|next above 2"},
      {{1}, "|1: Bad file descriptor|next above 2"},
      {{2}, "x|2: Bad file descriptor|next above 2"},
      {{0, 1, 2}, "|0: Bad file descriptor|1: Bad file descriptor|2: Bad file descriptor|next above 2"},
  };
  for (const auto& c : cases) {
    std::string label;
    for (const int fd : c.closed) label += std::to_string(fd) + " ";
    const auto r = testsupport::RunInChild([&] {
      const int report = fcntl(STDOUT_FILENO, F_DUPFD, 10);  // the pipe, whatever is closed
      for (const int fd : c.closed) close(fd);
      bench::HoldStandardStreams();
      (void)!write(STDOUT_FILENO, "x", 1);  // kept: into the pipe
      std::string says = "|";
      for (const int fd : c.closed) {
        if (write(fd, "x", 1) < 0) says += std::to_string(fd) + ": " + std::strerror(errno) + "|";
      }
      const int next = open("/dev/null", O_RDONLY);
      says += next > STDERR_FILENO ? "next above 2" : "next at " + std::to_string(next);
      (void)!write(report, says.data(), says.size());
    });
    EXPECT_TRUE(r.exited && r.exitCode == 0) << label << ": signal " << r.signal;
    EXPECT_EQ(r.output, c.says) << "closed: " << label;
  }
}

// What a benchmark's table keeps of its command line.
struct Taken {
  int frames = 0;
  std::string dump;
  std::vector<std::string> diff;
  bool help = false;
};

std::vector<bench::Option> Table(Taken& t) {
  return {
      bench::WholeOption("--frames", t.frames, 1, 100),
      bench::TextOption("--dump", t.dump),
      {"--diff", 2,
       [&t](std::span<const std::string> v) -> util::Status {
         t.diff.assign(v.begin(), v.end());
         return {};
       }},
      bench::FlagOption("--help", t.help),
  };
}

TEST(ParseOptions, TakesTheTablesOptionsAndRefusesEverythingElse) {
  const struct {
    std::vector<std::string> args;
    const char* error;  // nullptr: read whole
  } cases[] = {
      {{}, nullptr},
      {{"--frames", "3"}, nullptr},
      {{"--diff", "a", "-b", "--frames", "2", "--dump", "--help"}, nullptr},
      {{"--help"}, nullptr},
      {{"--frame", "3"}, "unknown option --frame"},
      {{"-x"}, "unknown option -x"},
      {{"--frames", "3", "extra"}, "unexpected argument \"extra\""},
      {{"extra", "--frames", "3"}, "unexpected argument \"extra\""},
      {{"--frames"}, "--frames needs a value"},
      {{"--diff", "a"}, "--diff needs 2 values"},
      {{"--frames", "abc"}, "--frames: \"abc\" is not a whole number"},
      {{"--frames", "0"}, "--frames: \"0\" is below 1"},
      {{"--frames", "101"}, "--frames: \"101\" is above 100"},
      {{"--frames", "2", "--frames", "x"}, "--frames: \"x\" is not a whole number"},
      {{"--dump"}, "--dump needs a value"},
  };
  for (const auto& c : cases) {
    Taken t;
    const std::vector<bench::Option> table = Table(t);
    const util::Status st = bench::ParseOptions(c.args, table);
    const std::string shown = ::testing::PrintToString(c.args);
    if (c.error == nullptr) {
      EXPECT_TRUE(st.ok()) << shown << ": " << st.error().message;
    } else {
      ASSERT_FALSE(st.ok()) << shown;
      EXPECT_EQ(st.error().message, c.error) << shown;
    }
  }
  // What the accepted ones kept.
  Taken t;
  const std::vector<bench::Option> table = Table(t);
  const std::vector<std::string> args = {"--diff", "a", "-b", "--frames", "2", "--dump", "--help", "--help"};
  ASSERT_TRUE(bench::ParseOptions(args, table).ok());
  EXPECT_EQ(t.frames, 2);
  EXPECT_EQ(t.diff, (std::vector<std::string>{"a", "-b"}));
  EXPECT_EQ(t.dump, "--help");  // a value, whatever it looks like
  EXPECT_TRUE(t.help);
}

TEST(WholeNumbers, ReadsEachNumberBetweenTheSeparatorsWholly) {
  const struct {
    const char* text;
    char separator;
    std::optional<std::vector<long long>> numbers;  // none: refused
  } cases[] = {
      {"12x3", 'x', std::vector<long long>{12, 3}},
      {"7", ',', std::vector<long long>{7}},
      {"0,5,13", ',', std::vector<long long>{0, 5, 13}},
      {"", ',', std::nullopt},
      {"1,,2", ',', std::nullopt},
      {"1,", ',', std::nullopt},
      {",1", ',', std::nullopt},
      {"1x2", ',', std::nullopt},
      {"3.5", ',', std::nullopt},
      {" 3", ',', std::nullopt},
      {"3 ", ',', std::nullopt},
      {"0x10", ',', std::nullopt},
      {"14", ',', std::nullopt},   // above the largest
      {"-1", ',', std::nullopt},   // below the smallest
      {"99999999999999999999", ',', std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = bench::WholeNumbers(c.text, c.separator, 0, 13);
    if (!c.numbers) {
      EXPECT_FALSE(got.ok()) << c.text;
    } else {
      ASSERT_TRUE(got.ok()) << c.text << ": " << got.error().message;
      EXPECT_EQ(*got, *c.numbers) << c.text;
    }
  }
}

TEST(WholeNumbers, SayWhatIsWrongWithTheNumber) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"a", "\"a\" is not a whole number"},
      {"1,x", "\"x\" is not a whole number"},
      {"1,,2", "\"\" is not a whole number"},
      {"2,-1", "\"-1\" is below 0"},
      {"14", "\"14\" is above 13"},
      {"99999999999999999999", "\"99999999999999999999\" is above 13"},
      {"-99999999999999999999", "\"-99999999999999999999\" is below 0"},
  };
  for (const auto& c : cases) {
    const auto got = bench::WholeNumbers(c.text, ',', 0, 13);
    ASSERT_FALSE(got.ok()) << c.text;
    EXPECT_EQ(got.error().message, c.error) << c.text;
  }
}

TEST(PositiveNumber, ReadsADecimalNumberAboveZero) {
  const struct {
    const char* text;
    std::optional<double> number;  // none: refused
  } cases[] = {
      {"10", 10.0},     {"0.25", 0.25},        {"1e3", 1000.0},      {"0", std::nullopt},
      {"-1", std::nullopt}, {"", std::nullopt}, {"x", std::nullopt}, {"2s", std::nullopt},
      {"inf", std::nullopt}, {"nan", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = bench::PositiveNumber(c.text);
    EXPECT_EQ(got.ok() ? std::optional<double>(*got) : std::nullopt, c.number) << c.text;
  }
  EXPECT_EQ(bench::PositiveNumber("2s").error().message, "\"2s\" is not a number above 0");
}

}  // namespace
