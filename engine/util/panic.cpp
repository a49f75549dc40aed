/*
 * Flushes standard output first so that earlier buffered lines appear before the message on
 * standard error, then aborts.
 */
#include "util/panic.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace util {

void Panic(const char* format, ...) {
  std::fflush(stdout);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::abort();
}

}  // namespace util
