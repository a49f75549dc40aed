// Writes every file of the test matrix into a directory and prints their
// paths, for checks that run another build's programs on the same files:
// vorbis_fixtures DIR
#include <cstdio>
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
  return 0;
}
