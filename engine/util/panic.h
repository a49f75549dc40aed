// Ending the program on an impossible state: the message goes to standard
// error, then the process aborts.
#pragma once

namespace util {

[[noreturn]] void Panic(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace util
