/*
 * Formats printf-style into a std::string in two passes, measuring the length first and then
 * writing; Sprintf and Errorf wrap VSprintf.
 */
#include "util/result.h"

#include <cstdio>

namespace util {

std::string VSprintf(const char* format, va_list args) {
  va_list measure;
  // The measuring call consumes its list, so it works on a copy and args stays usable for the
  // second pass.
  va_copy(measure, args);
  const int n = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  // A negative count (an encoding error) or zero gives an empty string.
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  // Size + 1 lets vsnprintf write its terminator into the slot std::string keeps past the end.
  std::vsnprintf(out.data(), out.size() + 1, format, args);
  return out;
}

std::string Sprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = VSprintf(format, args);
  va_end(args);
  return out;
}

Error Errorf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Error e{VSprintf(format, args)};
  va_end(args);
  return e;
}

}  // namespace util
