#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "platform/platform.h"
#include "testsupport/child.h"

namespace {

int OpenDescriptors() {
  int n = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (const dirent* e = readdir(dir)) n += e->d_name[0] != '.';
  closedir(dir);
  return n - 1;  // the directory's own
}

// What a standard descriptor is now: "kept" when it is the file it was
// (`before`), "null:r" or "null:w" for the null device opened for reading or
// writing, "closed", or "other".
std::string Describe(int fd, const struct stat& before) {
  struct stat st {}, null {};
  if (fstat(fd, &st) != 0) return "closed";
  if (st.st_dev == before.st_dev && st.st_ino == before.st_ino && st.st_rdev == before.st_rdev) return "kept";
  if (stat("/dev/null", &null) != 0 || !S_ISCHR(st.st_mode) || st.st_rdev != null.st_rdev) return "other";
  switch (fcntl(fd, F_GETFL) & O_ACCMODE) {
    case O_RDONLY: return "null:r";
    case O_WRONLY: return "null:w";
    default: return "null:rw";
  }
}

TEST(ReopenClosedStandardStreams, PutsTheNullDeviceOnEachClosedOneAndKeepsTheOthers) {
  const struct {
    std::initializer_list<int> closed;
    const char* after;  // descriptors 0, 1 and 2, then how many more or fewer are open
  } cases[] = {
      {{}, "kept kept kept +0"},
      {{0}, "null:r kept kept +0"},
      {{1}, "kept null:w kept +0"},
      {{2}, "kept kept null:w +0"},
      {{0, 2}, "null:r kept null:w +0"},
      {{1, 2}, "kept null:w null:w +0"},
      {{0, 1, 2}, "null:r null:w null:w +0"},
  };
  for (const auto& c : cases) {
    std::string label;
    for (int fd : c.closed) label += std::to_string(fd) + " ";
    // Standard output is among those closed: the child reports on a copy of it.
    const auto r = testsupport::RunInChild([&] {
      const int report = fcntl(STDOUT_FILENO, F_DUPFD, 10);
      // A pipe on all three, to tell them from the null device.
      int p[2];
      ASSERT_EQ(pipe(p), 0);
      for (int fd = 0; fd < 3; ++fd) dup2(p[fd == 0 ? 0 : 1], fd);
      close(p[0]);
      close(p[1]);
      struct stat before[3] = {};
      for (int fd = 0; fd < 3; ++fd) ASSERT_EQ(fstat(fd, &before[fd]), 0);
      const int open = OpenDescriptors();
      for (int fd : c.closed) close(fd);
      platform::ReopenClosedStandardStreams();
      std::string got;
      for (int fd = 0; fd < 3; ++fd) got += Describe(fd, before[fd]) + " ";
      const int more = OpenDescriptors() - open;
      got += more < 0 ? "" : "+";
      got += std::to_string(more);
      (void)!write(report, got.data(), got.size());
    });
    EXPECT_TRUE(r.exited && r.exitCode == 0) << label;
    EXPECT_EQ(r.output, c.after) << "closed: " << label;
  }
}

}  // namespace
