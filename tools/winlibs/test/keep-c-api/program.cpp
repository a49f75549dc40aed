// Links the fixture library beside al::Scale and al::Offset of its own: each
// side must reach its own. Where the library reaches the program's, it gives
// 1 + 1 (both), 1 + 3 (Scale) or 10 + 1 (Offset) in place of 13.
#include <cstdio>

namespace al {

int Scale(int value) { return value; }

[[gnu::noipa]] inline int Offset() { return 1; }

}  // namespace al

extern "C" int alFixtureValue(int value);

int main() {
  const int library = alFixtureValue(1);
  const int program = al::Scale(1) + al::Offset();
  std::printf("library: %d (13 wanted), program: %d (2 wanted)\n", library, program);
  return library == 13 && program == 2 ? 0 : 1;
}
