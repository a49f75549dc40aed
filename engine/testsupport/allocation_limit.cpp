#include "testsupport/allocation_limit.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace testsupport {
namespace {

std::atomic<std::size_t> limit{SIZE_MAX};

}  // namespace

AllocationLimit::AllocationLimit(std::size_t bytes) { limit = bytes; }

AllocationLimit::~AllocationLimit() { limit = SIZE_MAX; }

}  // namespace testsupport

namespace {

void* Allocate(std::size_t n) noexcept {
  return n <= testsupport::limit.load() ? std::malloc(n == 0 ? 1 : n) : nullptr;
}

void* AllocateOrThrow(std::size_t n) {
  void* p = Allocate(n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

// Every form that a plain delete pairs with is replaced, so that no block
// of the runtime's own allocator (a sanitizer's among them) reaches the free
// below, and none of this one reaches the runtime's. The aligned forms pair
// only with each other and stay the runtime's.
void* operator new(std::size_t n) { return AllocateOrThrow(n); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
// These frees pair with the malloc above; GCC, which takes operator new for
// its own, warns of them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
