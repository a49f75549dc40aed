// The ways the program ends, watched from outside: its last scene, a start
// with standard output closed, its console on pipes nobody reads, the
// display or the window lost while the music plays, and the display or the
// window lost while the window is made.
// The probe says whether the music still played when the audio began to close.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/child.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kMusicStopped = "music_playing_at_audio_close=0\n";
// Building the demo takes long in a sanitizer build.
constexpr auto kLimit = 300s;

// The library preloaded ahead of OpenAL (and of what the run preloads
// already) that says at the process's end how many devices were left open.
#define kCountingOpenAudioDevices "LD_PRELOAD=" OPEN_AUDIO_DEVICES "${LD_PRELOAD:+:$LD_PRELOAD}"

// A process of its own with its standard output on a pipe, read line by line,
// and its standard error in a file; killed when it is still running at the end.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& errFile) {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, STDERR_FILENO);
      for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    close(fds[1]);
    out_ = fds[0];
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
  }

  pid_t Pid() const { return pid_; }

  // The next line of output without its newline; none at the end of the
  // output or once `limit` has passed.
  std::optional<std::string> ReadLine(std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
      if (const auto nl = pending_.find('\n'); nl != std::string::npos) {
        std::string line = pending_.substr(0, nl);
        output_ += pending_.substr(0, nl + 1);
        pending_.erase(0, nl + 1);
        return line;
      }
      if (!readSome(deadline)) return std::nullopt;
    }
  }

  bool WaitForLine(const std::string& wanted, std::chrono::seconds limit) {
    while (const auto line = ReadLine(limit)) {
      if (*line == wanted) return true;
    }
    return false;
  }

  // Everything it wrote and how it ended; killed once `limit` has passed.
  testsupport::ChildResult Wait(std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (readSome(deadline)) {
    }
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) kill(pid_, SIGKILL);
      usleep(10000);
    }
    pid_ = -1;
    testsupport::ChildResult r;
    r.exited = WIFEXITED(status);
    r.exitCode = r.exited ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    r.output = output_ + pending_;
    return r;
  }

 private:
  // False at the end of the output or past the deadline.
  bool readSome(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{out_, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char buf[4096];
    const ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) return false;
    pending_.append(buf, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
  std::string output_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string TempFile(const char* what) {
  return ::testing::TempDir() + what + "." + std::to_string(getpid());
}

bool Says(const std::string& output, const std::string& line) { return output.find(line) != std::string::npos; }

TEST(DemoExit, TheMusicStopsBeforeTheAudioClosesAtTheEnd) {
  const auto r = testsupport::RunCommand("ALSOFT_DRIVERS=null " EXIT_PROBE " end");
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(Says(r.output, kMusicStopped)) << r.output;
}

// Without it, the display connection would take the number of standard
// output, the banner would go into it and the program would hang.
TEST(DemoExit, RunsToTheEndWithStandardOutputClosed) {
  const auto r = testsupport::RunCommand("ALSOFT_DRIVERS=null timeout " + std::to_string(kLimit.count()) +
                                         " " EXIT_PROBE " end >&-; echo status=$?");
  EXPECT_EQ(r.output, "status=0\n");
}

// Its log is all it writes there: a reader gone is no reason to die of SIGPIPE.
TEST(DemoExit, RunsToTheEndWithItsConsoleOnPipesNobodyReads) {
  int out[2], err[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(err), 0);
  close(out[0]);
  close(err[0]);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    putenv(const_cast<char*>("ALSOFT_DRIVERS=null"));
    execl(EXIT_PROBE, EXIT_PROBE, "end", nullptr);
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

// Short of memory at start, for the built-in images (the decoder's words)
// or for less (the GUI's fonts are decompressed before the window opens):
// one line, status 1, no crash, and no audio device left open.
TEST(DemoExit, EndsWithStatus1WhenTheStartFindsNoMemory) {
  const struct {
    const char* largestAllocation;
    const char* says;
  } cases[] = {
      {"1048576", "out of memory decoding data/"},
      {"65536", "out of memory\n"},
  };
  for (const auto& c : cases) {
    const auto r = testsupport::RunCommand(std::string("ALSOFT_DRIVERS=null " kCountingOpenAudioDevices
                                                       " " EXIT_PROBE " end ") +
                                           c.largestAllocation + " 2>&1");
    EXPECT_TRUE(r.exited) << c.largestAllocation << ": signal " << r.signal << "\n" << r.output;
    EXPECT_EQ(r.exitCode, 1) << c.largestAllocation << "\n" << r.output;
    EXPECT_TRUE(Says(r.output, c.says)) << c.largestAllocation << "\n" << r.output;
    EXPECT_TRUE(Says(r.output, "audio_devices_open_at_exit=0\n")) << c.largestAllocation << "\n" << r.output;
  }
}

struct LossCase {
  const char* name;
  // Ends the display server, its connection to the program or the window.
  std::function<void(Process& server, const std::string& display)> cut;
  const char* says;
};

void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

class DisplayLost : public ::testing::TestWithParam<LossCase> {};

// An X server of the test's own, on the display number it chose: no other
// test or program uses it, so the test may end it.
class OwnServer {
 public:
  OwnServer()
      : errFile_(TempFile("xvfb.err")),
        process_({"Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"}, {}, errFile_) {
    if (const auto number = process_.ReadLine(30s)) display_ = ":" + *number;
  }

  Process& Xvfb() { return process_; }
  // Empty when the server did not start.
  const std::string& Display() const { return display_; }
  std::string Errors() const { return ReadFile(errFile_); }

 private:
  std::string errFile_;
  Process process_;
  std::string display_;
};

TEST_P(DisplayLost, StopsTheMusicAndEndsWithStatus1AndOneLine) {
  OwnServer server;
  ASSERT_FALSE(server.Display().empty()) << server.Errors();
  const std::string display = server.Display();

  const std::string probeErr = TempFile("probe.err");
  Process probe({EXIT_PROBE, "hold"}, {"DISPLAY=" + display, "ALSOFT_DRIVERS=null"}, probeErr);
  ASSERT_TRUE(probe.WaitForLine("playing", kLimit)) << probe.Wait(1s).output << ReadFile(probeErr);
  GetParam().cut(server.Xvfb(), display);

  const auto r = probe.Wait(60s);
  EXPECT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.exitCode, 1);
  // Nothing else: no report of a sanitizer, no words of a library.
  EXPECT_EQ(ReadFile(probeErr), GetParam().says);
  EXPECT_TRUE(Says(r.output, kMusicStopped)) << r.output;
}

// Runs xdotool on the probe's window: "windowkill" closes the program's
// connection, "windowclose" destroys the window under it.
void OnTheWindow(const std::string& display, const std::string& action) {
  const std::string command = "DISPLAY=" + display + " xdotool search --name '^Orvalis$' " + action;
  ASSERT_EQ(std::system(command.c_str()), 0);
}

constexpr const char* kConnectionLost = "the connection to the display is lost\n";
constexpr const char* kWindowDestroyed = "the window was destroyed by another program\n";

INSTANTIATE_TEST_SUITE_P(
    Ways, DisplayLost,
    ::testing::Values(
        LossCase{"ServerEnds", [](Process& server, const std::string&) { kill(server.Pid(), SIGTERM); },
                 kConnectionLost},
        LossCase{"ConnectionKilled", [](Process&, const std::string& d) { OnTheWindow(d, "windowkill"); },
                 kConnectionLost},
        LossCase{"WindowDestroyed", [](Process&, const std::string& d) { OnTheWindow(d, "windowclose"); },
                 kWindowDestroyed}),
    [](const auto& info) { return std::string(info.param.name); });

// The server ends, or another program destroys the window, while the window
// is made and the built-in images decode on their workers: the same line and
// status as later in the run, at once, before any static object goes under
// the workers, and nothing else (no words of Xlib, no sanitizer's report).
TEST(DemoExit, EndsWithStatus1AndOneLineWhenTheDisplayOrTheWindowGoesWhileTheWindowIsMade) {
  const struct {
    const char* how;
    std::function<std::vector<std::string>(Process& server)> probe;
    const char* says;
  } cases[] = {
      {"the server ends",
       [](Process& server) { return std::vector<std::string>{EXIT_PROBE, "cut", std::to_string(server.Pid())}; },
       kConnectionLost},
      {"another program destroys the window", [](Process&) { return std::vector<std::string>{EXIT_PROBE, "close"}; },
       kWindowDestroyed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    OwnServer server;
    ASSERT_FALSE(server.Display().empty()) << server.Errors();

    const std::string probeErr = TempFile("probe.err");
    Process probe(c.probe(server.Xvfb()), {"DISPLAY=" + server.Display(), "ALSOFT_DRIVERS=null"}, probeErr);
    const auto r = probe.Wait(kLimit);
    EXPECT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(ReadFile(probeErr), c.says);
  }
}

}  // namespace
