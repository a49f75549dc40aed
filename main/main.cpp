// Orvalis: the demo's entry.
#include "demo.h"
#include "platform/platform.h"

int main() {
  // Before anything opens a file, so that none takes the console's place;
  // the console carries only the log, so a reader gone is no reason to end.
  platform::UseStandardStreamsForLogOnly();
  return demo::Main({});
}
