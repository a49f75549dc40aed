// Writes every file of the test matrix into a directory and prints their
// paths, for checks that run another build's programs on the same files:
// vorbis_fixtures DIR
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/vorbis/testing/reference.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorbis_fixtures DIR\n");
    return 2;
  }
  for (const auto& fixture : vorbis::testing::FixtureMatrix()) {
    const std::string path = vorbis::testing::MakeFixture(fixture, argv[1]);
    if (path.empty()) {
      std::fprintf(stderr, "cannot make %s\n", fixture.name.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  // The paths are short enough to wait in the buffer until here, so this is
  // where a failing output shows.
  if (std::fclose(stdout) != 0) {
    std::fprintf(stderr, "vorbis_fixtures: cannot write the paths to standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
