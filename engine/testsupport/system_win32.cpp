#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/wide_win32.h"
#include "testsupport/child.h"
#include "testsupport/environment.h"

namespace testsupport {
namespace {

// Set in a child run of the test program: which call of RunInChild in the
// current test it is to run, and the pipe handle its output goes to.
constexpr char kChildVariable[] = "ORVALIS_TEST_CHILD";

struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;  // inherited by the child
};

Pipe MakePipe() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Pipe p;
  if (!CreatePipe(&p.read, &p.write, &inherit, 0)) std::abort();
  SetHandleInformation(p.read, HANDLE_FLAG_INHERIT, 0);
  return p;
}

// Read in text mode, as the output of a console program is: CR LF becomes LF.
std::string ReadAll(HANDLE h) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_TEXT);
  std::string out;
  char buf[4096];
  int n;
  while ((n = _read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  _close(fd);
  return out;
}

// The C runtime's abort ends a process with status 3: reported as the
// signal that stands for it on Linux.
void Decode(DWORD code, ChildResult& r) {
  if (code == 3) {
    r.signal = SIGABRT;
    return;
  }
  r.exited = true;
  r.exitCode = static_cast<int>(code);
}

// Waits for a started process to end and takes its status.
void Await(const PROCESS_INFORMATION& process, ChildResult& r) {
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  Decode(code, r);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

// Runs a command line with standard output on `out`, standard error shared.
ChildResult Run(std::string commandLine, HANDLE out, Pipe& pipe) {
  std::fflush(stdout);
  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = out;
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  const bool started =
      CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process);
  CloseHandle(pipe.write);
  ChildResult r;
  r.output = ReadAll(pipe.read);
  if (started) Await(process, r);
  return r;
}

std::string CurrentTest() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(test->test_suite_name()) + "." + test->name();
}

// The number of this RunInChild call within the current test, from 0.
int NextCallInTest() {
  static std::string test;
  static int calls = 0;
  if (CurrentTest() != test) {
    test = CurrentTest();
    calls = 0;
  }
  return calls++;
}

// In the child run: sends standard output to the parent's pipe, runs the
// body and ends there.
[[noreturn]] void RunBodyHere(const std::function<void()>& body, HANDLE out) {
  std::fflush(stdout);
  _dup2(_open_osfhandle(reinterpret_cast<intptr_t>(out), _O_WRONLY | _O_TEXT), _fileno(stdout));
  SetStdHandle(STD_OUTPUT_HANDLE, out);
  body();
  std::fflush(stdout);
  _exit(0);
}

}  // namespace

// No fork on Windows: the test program runs again, only the current test,
// and that run carries out the body when it reaches this same call. Earlier
// calls return an empty result there: each has a child run of its own.
ChildResult RunInChild(const std::function<void()>& body) {
  const int call = NextCallInTest();
  if (const char* child = std::getenv(kChildVariable)) {
    unsigned long long handle = 0;
    int wanted = -1;
    if (std::sscanf(child, "%d %llu", &wanted, &handle) == 2 && wanted == call) {
      RunBodyHere(body, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle)));
    }
    return {};
  }
  Pipe pipe = MakePipe();
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  SetEnv(kChildVariable,
         std::to_string(call) + " " + std::to_string(reinterpret_cast<uintptr_t>(pipe.write)));
  // The child's own test output is dropped: only the body's reaches the pipe.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  std::string commandLine = "\"";
  commandLine.append(self).append("\" --gtest_filter=").append(CurrentTest());
  ChildResult r = Run(commandLine, nul, pipe);
  CloseHandle(nul);
  UnsetEnv(kChildVariable);
  return r;
}

ChildResult RunCommand(const std::string& command) {
  Pipe pipe = MakePipe();
  return Run(command, pipe.write, pipe);
}

// Both outputs are read in text mode, as RunCommand reads its one.
ChildResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
  std::string line = "\"" + program + "\"";
  for (const auto& a : args) line += " \"" + a + "\"";
  std::wstring wide = platform::Wide(line);
  std::fflush(stdout);
  Pipe out = MakePipe(), err = MakePipe();
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = out.write;
  start.hStdError = err.write;
  PROCESS_INFORMATION process{};
  const bool started =
      CreateProcessW(nullptr, wide.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process);
  CloseHandle(out.write);
  CloseHandle(err.write);
  ChildResult r;
  std::thread errors([&] { r.errors = ReadAll(err.read); });
  r.output = ReadAll(out.read);
  errors.join();
  if (started) Await(process, r);
  return r;
}

void SetEnv(const std::string& name, const std::string& value, bool overwrite) {
  if (overwrite || std::getenv(name.c_str()) == nullptr) _putenv_s(name.c_str(), value.c_str());
}

void UnsetEnv(const std::string& name) { _putenv_s(name.c_str(), ""); }

}  // namespace testsupport
