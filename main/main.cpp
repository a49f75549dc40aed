// Orvalis: the demo's entry. The engine below it is being built from the
// bottom up; until the window and renderer stand, the program only greets.
#include <cstdio>

int main() {
  std::printf(".:: Orvalis ::.\n");
  std::printf("by KESTRAVO\n");
  return 0;
}
