// Dies of an unhandled access violation, as a test program whose thread
// faults would: for the check that such a crash fails its test at once.
#include <windows.h>

#include <cstdio>

int main() {
  std::fputs("crash probe: raising an access violation\n", stderr);
  std::fflush(stderr);  // the crash ends the process without the runtime's flush
  RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
  return 0;
}
