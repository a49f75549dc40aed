/*
 * Tests the logger through a writer that records lines, syncs and closes into a Lines struct.
 * testsupport::RunInChild runs the cases that print to the real standard output or abort in a
 * child process. Loggers made with New are never freed, so each test builds its own tree. The
 * child's captured output and its signal or exit code are checked against the exact expected line.
 */
#include "util/logger/logger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <regex>
#include <string>
#include <vector>

#include "testsupport/child.h"

namespace {

using logger::Logger;

// Counts kept by MemoryWriter; the struct must outlive every write through that writer.
struct Lines {
  std::vector<std::string> lines;
  int syncs = 0;
  int closes = 0;
};

class MemoryWriter : public logger::LoggerWriter {
 public:
  explicit MemoryWriter(Lines& out) : out_(out) {}
  void Close() override { ++out_.closes; }
  void Sync() override { ++out_.syncs; }
  void Write(const logger::Event& e) override { out_.lines.push_back(e.fmsg); }

 private:
  Lines& out_;
};

// A fixed UTC instant with the given time of day and nanoseconds, so every stamp is predictable.
std::chrono::system_clock::time_point At(int h, int m, int s, long nanos) {
  // 2026-01-31 in UTC.
  using namespace std::chrono;
  return sys_days{year{2026} / 1 / 31} + hours{h} + minutes{m} + seconds{s} + nanoseconds{nanos};
}

TEST(Logger, TimeStampFollowsTheFormatBits) {
  const auto t = At(14, 3, 27, 123456789);
  const struct {
    int format;
    const char* stamp;
  } cases[] = {
      {logger::FTIME | logger::FMICROS, "14:03:27.123456"},
      {logger::FDATE | logger::FTIME | logger::FMICROS, "2026/01/31-14:03:27.123456"},
      {logger::FDATE | logger::FMILIS, "2026/01/31"},
      {0, ""},
      {logger::FTIME, "14:03:27"},
      {logger::FTIME | logger::FMILIS, "14:03:27.123"},
      {logger::FTIME | logger::FNANOS, "14:03:27.123456789"},
      {logger::FTIME | logger::FMILIS | logger::FMICROS | logger::FNANOS, "14:03:27.123"},
      {logger::FTIME | logger::FMICROS | logger::FNANOS, "14:03:27.123456"},
  };
  // The cases cover the precedence of the sub-second bits, and show that without FTIME neither a
  // time nor a fraction appears.
  for (const auto& c : cases) EXPECT_EQ(logger::TimeStamp(t, c.format), c.stamp) << c.format;
  // 42000 ns is 42 µs, zero-padded to six digits: .000042.
  EXPECT_EQ(logger::TimeStamp(At(0, 0, 5, 42000), logger::FTIME | logger::FMICROS), "00:00:05.000042");
}

TEST(Logger, WritesLinesAtOrAboveItsLevelToItselfAndItsAncestors) {
  Lines rootOut, childOut;
  Logger* root = Logger::New("TOP", nullptr);
  // Format 0 is set before the child is made, so the child copies it and its lines start with an
  // empty stamp and a colon.
  root->SetFormat(0);
  root->AddWriter(std::make_unique<MemoryWriter>(rootOut));
  Logger* child = Logger::New("GLS", root);
  child->AddWriter(std::make_unique<MemoryWriter>(childOut));

  child->Debug("not %s", "shown");
  child->Info("not shown");
  child->Warn("not shown");
  child->Error("shown %d%%", 100);
  // Levels 7 and -1 lie outside the name table and write nothing.
  child->Log(7, "a level outside the table");
  child->Log(-1, "nor below it");

  EXPECT_EQ(childOut.lines, (std::vector<std::string>{":E:TOP/GLS:shown 100%\n"}));
  EXPECT_EQ(rootOut.lines, childOut.lines);
  // One line through the root's writer gives one sync, and Error closes nothing.
  EXPECT_EQ(rootOut.syncs, 1);
  EXPECT_EQ(childOut.closes, 0);
}

TEST(Logger, ChildCopiesItsParentsSettingsWhenMade) {
  Logger* root = Logger::New("R", nullptr);
  Logger* before = Logger::New("B", root);
  root->SetFormat(logger::FDATE);
  root->SetLevel(logger::DEBUG);
  Logger* after = Logger::New("A", root);
  EXPECT_EQ(before->Format(), logger::FDATE | logger::FTIME | logger::FMICROS);
  EXPECT_EQ(before->Level(), logger::ERROR);
  EXPECT_EQ(after->Format(), logger::FDATE);
  EXPECT_EQ(after->Level(), logger::DEBUG);
  EXPECT_EQ(after->Prefix(), "R/A");
}

TEST(Logger, RootIsBraskOnStandardOutput) {
  const auto r = testsupport::RunInChild([] {
    Logger* gls = Logger::New("GLS", &logger::Root());
    gls->Warn("hidden");
    // The %d in the argument is written as text because the message is formatted only once; Warn
    // is below the ERROR level the child copies from Root.
    gls->Error("value %s", "%d stays text");
  });
  EXPECT_TRUE(std::regex_match(r.output, std::regex(R"(\d\d:\d\d:\d\d\.\d{6}:E:BRASK/GLS:value %d stays text\n)")))
      << r.output;
}

// Standard output is a pipe here, as in CI: the line must not be lost in a
// buffer when the program aborts.
TEST(Logger, FatalLineReachesAPipeBeforeTheAbort) {
  const auto r = testsupport::RunInChild([] {
    Logger* gls = Logger::New("GLS", &logger::Root());
    gls->Fatal("can't create shader: %s", "boom");
  });
  // Fatal ends in abort, so the child dies by SIGABRT, and its line must already be in the pipe.
  EXPECT_EQ(r.signal, SIGABRT);
  EXPECT_TRUE(std::regex_match(r.output, std::regex(R"(\S+:F:BRASK/GLS:can't create shader: boom\n)"))) << r.output;
}

TEST(Logger, FatalClosesOnlyItsOwnWriters) {
  const auto r = testsupport::RunInChild([] {
    Lines parentOut, ownOut;
    Logger* parent = Logger::New("P", nullptr);
    parent->AddWriter(std::make_unique<MemoryWriter>(parentOut));
    Logger* own = Logger::New("C", parent);
    own->AddWriter(std::make_unique<MemoryWriter>(ownOut));
    std::signal(SIGABRT, SIG_DFL);
    // The handler captures nothing so that it converts to a plain function pointer; it reads the
    // counts through statics and exits with 3 before abort can finish.
    struct sigaction sa {};
    static Lines* p;
    static Lines* o;
    p = &parentOut;
    o = &ownOut;
    sa.sa_handler = [](int) {
      std::printf("parent %d own %d lines %zu\n", p->closes, o->closes, p->lines.size());
      std::fflush(stdout);
      _exit(3);
    };
    sigaction(SIGABRT, &sa, nullptr);
    own->Fatal("x");
  });
  EXPECT_EQ(r.exitCode, 3);
  // The parent's writer got the line but was not closed, and the calling logger's writer was
  // closed once.
  EXPECT_EQ(r.output, "parent 0 own 1 lines 1\n");
}

}  // namespace
