// A test program short of memory on any machine. Linking this library
// replaces the program's operator new, whether it sets a limit or not; while
// an AllocationLimit lives, every request above its bytes is refused:
// std::bad_alloc, or null from the nothrow forms.
#pragma once

#include <cstddef>

namespace testsupport {

class AllocationLimit {
 public:
  explicit AllocationLimit(std::size_t bytes);
  ~AllocationLimit();  // no limit again
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;
};

}  // namespace testsupport
