// Orvalis: the demo's entry. The engine below it is being built from the
// bottom up; until the window and renderer stand, the program greets and
// lists the files built into it.
#include <cstdio>
#include <string>

#include "demo_data.h"

namespace {

void ListStore(const std::string& dir) {
  for (const std::string& entry : data::Store().ReadDir(dir)) {
    const std::string path = dir + "/" + entry;
    auto file = data::Store().ReadFile(path);
    if (file.ok()) {
      std::printf("  %-28s %9zu bytes\n", path.c_str(), file->size());
    } else {
      ListStore(path);
    }
  }
}

}  // namespace

int main() {
  std::printf(".:: Orvalis ::.\n");
  std::printf("by KESTRAVO\n");
  ListStore("data");
  return 0;
}
