// Runs code in a child process and reports how it ended: for paths that end
// the process (fatal errors, aborts) and what they printed on the way out.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct ChildResult {
  bool exited = false;    // ended through exit or _exit
  int exitCode = -1;      // valid when exited
  int signal = 0;         // the signal that ended it, or 0
  std::string output;     // everything written to standard output
  std::string errors;     // what it wrote to standard error (RunProgram only)
};

// Runs `body` in a child process (forked on Linux, the test program run
// again on Windows) with standard output on a pipe, and exits 0 if it
// returns. Only for processes without threads of their own (no GL context).
ChildResult RunInChild(const std::function<void()>& body);

// Runs a command line, capturing its standard output: through the shell on
// Linux, as a program and its arguments on Windows.
ChildResult RunCommand(const std::string& command);

// Runs a program with the given arguments, UTF-8 text each (on Windows they
// go through the wide-character calls, so names outside the ANSI code page
// arrive intact; none may hold a double quote), capturing its standard
// output and standard error apart.
ChildResult RunProgram(const std::string& program, const std::vector<std::string>& args);

}  // namespace testsupport
