/*
 * Implements the platform layer on Linux with POSIX calls. It covers core counts from the affinity
 * mask, immediate exit, and the null device on closed standard descriptors. It also ignores
 * SIGPIPE and SIGXFSZ, copies the arguments, and opens files in binary mode while rejecting
 * directories.
 */
#include "platform/platform.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>

namespace platform {
namespace {

bool IsDirectory(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // CPU_COUNT counts the cores in the affinity mask. If that call fails, hardware_concurrency is
  // used instead; it may return 0, hence the max with 1.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

// Unlike exit, _exit runs no atexit handlers and flushes no stdio buffers.
void ExitNow(int status) { _exit(status); }

void ReopenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    // Only EBADF means closed; any other fcntl failure leaves the descriptor as it is.
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Takes the lowest free number: `fd` itself, as those below it are open by now.
    (void)open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
}

void UseStandardStreamsForLogOnly() {
  ReopenClosedStandardStreams();
  std::signal(SIGPIPE, SIG_IGN);
}

void FailWritesPastFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

// Linux does no newline translation, so there is nothing to set.
void UseBinaryStandardOutput() {}

// Starting at argv + min(argc, 1) skips the program name, and yields an empty list when argc is 0.
std::vector<std::string> Arguments(int argc, char** argv) { return {argv + std::min(argc, 1), argv + argc}; }

std::FILE* OpenForReading(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  // Linux opens a directory and fails only at the first read.
  if (f != nullptr && IsDirectory(fileno(f))) {
    std::fclose(f);
    errno = EISDIR;
    return nullptr;
  }
  return f;
}

bool IsRegularFile(std::FILE* file) {
  struct stat st {};
  return fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace platform
