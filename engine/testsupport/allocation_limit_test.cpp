#include "testsupport/allocation_limit.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>

namespace {

// Each form of new that a plain delete pairs with, null where it refuses.
struct NewForm {
  const char* name;
  void* (*allocate)(std::size_t);
  bool array;  // freed by the array deletes
};

template <void* (*New)(std::size_t)>
void* OrNull(std::size_t n) {
  try {
    return New(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* Plain(std::size_t n) { return ::operator new(n); }
void* Array(std::size_t n) { return ::operator new[](n); }
void* PlainNothrow(std::size_t n) { return ::operator new(n, std::nothrow); }
void* ArrayNothrow(std::size_t n) { return ::operator new[](n, std::nothrow); }

const NewForm kNews[] = {
    {"new", OrNull<Plain>, false},
    {"new[]", OrNull<Array>, true},
    {"new(nothrow)", PlainNothrow, false},
    {"new[](nothrow)", ArrayNothrow, true},
};

// Each delete that may free a block of the forms above.
struct DeleteForm {
  const char* name;
  void (*free)(void*, std::size_t);
  bool array;
};

const DeleteForm kDeletes[] = {
    {"delete", [](void* p, std::size_t) { ::operator delete(p); }, false},
    {"sized delete", [](void* p, std::size_t n) { ::operator delete(p, n); }, false},
    {"delete(nothrow)", [](void* p, std::size_t) { ::operator delete(p, std::nothrow); }, false},
    {"delete[]", [](void* p, std::size_t) { ::operator delete[](p); }, true},
    {"sized delete[]", [](void* p, std::size_t n) { ::operator delete[](p, n); }, true},
    {"delete[](nothrow)", [](void* p, std::size_t) { ::operator delete[](p, std::nothrow); }, true},
};

constexpr std::size_t kLimit = 1024;

TEST(AllocationLimit, EveryFormOfNewIsRefusedAboveTheLimitOnly) {
  for (const NewForm& f : kNews) {
    {
      const testsupport::AllocationLimit limit(kLimit);
      void* within = f.allocate(kLimit);
      EXPECT_NE(within, nullptr) << f.name;
      EXPECT_EQ(f.allocate(kLimit + 1), nullptr) << f.name;
      if (f.array) {
        ::operator delete[](within);
      } else {
        ::operator delete(within);
      }
    }
    void* unlimited = f.allocate(kLimit + 1);  // the limit gone with its scope
    EXPECT_NE(unlimited, nullptr) << f.name;
    if (f.array) {
      ::operator delete[](unlimited);
    } else {
      ::operator delete(unlimited);
    }
  }
}

// A sanitizer's allocator reports a block freed by another allocator than
// the one that gave it: each pair must reach the same one.
TEST(AllocationLimit, EveryDeleteFreesWhatItsFormsOfNewGive) {
  for (const NewForm& f : kNews) {
    for (const DeleteForm& d : kDeletes) {
      if (d.array != f.array) continue;
      SCOPED_TRACE(std::string(f.name) + " freed by " + d.name);
      auto* block = static_cast<volatile unsigned char*>(f.allocate(16));
      ASSERT_NE(block, nullptr);
      block[15] = 1;
      d.free(const_cast<unsigned char*>(block), 16);
    }
  }
}

}  // namespace
