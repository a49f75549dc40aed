/*
 * Carries a body's or a program's output back over pipes after fork, runs shell commands through
 * popen, and decodes each wait status into a ChildResult.
 */
#include "testsupport/child.h"
#include "testsupport/environment.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {
namespace {

std::string ReadAll(int fd) {
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  return out;
}

// Reads both pipes to their ends, whichever has something, so that neither
// writer blocks on a full one.
void ReadBoth(int out, int err, ChildResult& r) {
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* into[2] = {&r.output, &r.errors};
  // Ends once both pipes reach end of file or fail a read; a finished one gets fd -1, which poll
  // skips.
  for (int open = 2; open > 0;) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<size_t>(n));
        continue;
      }
      close(fds[i].fd);
      fds[i].fd = -1;
      --open;
    }
  }
}

void Decode(int status, ChildResult& r) {
  r.exited = WIFEXITED(status);
  if (r.exited) r.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
}

}  // namespace

ChildResult RunInChild(const std::function<void()>& body) {
  // Flushed before forking, so text still buffered here is not written again by the child's copy
  // of the buffer.
  std::fflush(stdout);
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);
    body();
    std::fflush(stdout);
    // _exit skips the exit handlers and static destructors the child inherited from the parent.
    _exit(0);
  }
  // The parent's write end must close, or the read below never sees end of file.
  close(fds[1]);
  ChildResult r;
  r.output = ReadAll(fds[0]);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  Decode(status, r);
  return r;
}

ChildResult RunCommand(const std::string& command) {
  ChildResult r;
  FILE* p = popen(command.c_str(), "r");
  // When popen fails the result keeps its defaults: not exited, exit code -1.
  if (p == nullptr) return r;
  r.output = ReadAll(fileno(p));
  Decode(pclose(p), r);
  return r;
}

ChildResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
  std::fflush(stdout);
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // After dup2 only standard output and error hold the write ends, so the parent's reads end
    // when the program does.
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails; 127 is the shell's code for a command it could not run.
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  ChildResult r;
  ReadBoth(out[0], err[0], r);
  int status = 0;
  waitpid(pid, &status, 0);
  Decode(status, r);
  return r;
}

void SetEnv(const std::string& name, const std::string& value, bool overwrite) {
  setenv(name.c_str(), value.c_str(), overwrite ? 1 : 0);
}

void UnsetEnv(const std::string& name) { unsetenv(name.c_str()); }

}  // namespace testsupport
