// Orvalis: the demo's entry.
#include "demo.h"
#include "platform/platform.h"

int main() {
  // Before anything opens a file, so that none takes the console's place.
  platform::ReopenClosedStandardStreams();
  return demo::Main({});
}
