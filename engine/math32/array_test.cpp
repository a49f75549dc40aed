/*
 * Checks ArrayF32 and ArrayU32 through their public calls. It covers the factory's zero fill
 * whatever the capacity, appends kept in call order with Bytes at four per value, and growth past
 * the reserved capacity. It also checks GetVector3's bounds, where a refused read must leave the
 * output untouched.
 */
#include "math32/array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace math32 {
namespace {

// Copies the contents out through Data and Len so whole arrays compare with EXPECT_EQ.
std::vector<float> Values(const ArrayF32& a) { return std::vector<float>(a.Data(), a.Data() + a.Len()); }

TEST(ArrayF32, NewHoldsSizeZeros) {
  struct Case {
    std::size_t size, capacity;
  };
  // A capacity below the size still holds the size.
  for (const auto& c : {Case{0, 16}, Case{3, 16}, Case{5, 2}}) {
    const ArrayF32 a = NewArrayF32(c.size, c.capacity);
    EXPECT_EQ(a.Len(), c.size);
    EXPECT_EQ(a.Size(), c.size);
    EXPECT_EQ(a.Bytes(), 4 * c.size);
    EXPECT_EQ(Values(a), std::vector<float>(c.size, 0.0f));
  }
}

TEST(ArrayF32, AppendsKeepTheirOrder) {
  ArrayF32 a = NewArrayF32(1, 16);
  a.Append(1.5f, 2);
  a.AppendVector2(Vector2{3, 4}, Vector2{5, 6});
  a.AppendVector3(Vector3{7, 8, 9});
  // An empty Append adds nothing: one zero plus nine appended values gives 10 floats, 40 bytes.
  a.Append();
  EXPECT_EQ(Values(a), (std::vector<float>{0, 1.5f, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(a.Bytes(), 40u);
}

TEST(ArrayF32, GrowsPastItsCapacity) {
  ArrayF32 a = NewArrayF32(0, 2);
  for (int i = 0; i < 1000; ++i) a.Append(static_cast<float>(i));
  ASSERT_EQ(a.Len(), 1000u);
  EXPECT_EQ(a.Data()[999], 999);
}

TEST(ArrayF32, GetVector3ReadsOnlyInside) {
  ArrayF32 a = NewArrayF32(0, 16);
  a.Append(1, 2, 3, 4);
  struct Case {
    std::size_t pos;
    bool ok;
    Vector3 want;
  };
  const Vector3 untouched{-1, -1, -1};
  const Case cases[] = {
      {0, true, {1, 2, 3}},
      {1, true, {2, 3, 4}},
      {2, false, untouched},
      {4, false, untouched},
      {std::numeric_limits<std::size_t>::max() - 1, false, untouched},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pos);
    Vector3 v = untouched;
    EXPECT_EQ(a.GetVector3(c.pos, v), c.ok);
    EXPECT_EQ(v.X, c.want.X);
    EXPECT_EQ(v.Y, c.want.Y);
    EXPECT_EQ(v.Z, c.want.Z);
  }
  Vector3 v;
  // A default array is empty, so even position 0 is refused.
  EXPECT_FALSE(ArrayF32().GetVector3(0, v));
}

TEST(ArrayU32, AppendAndSizes) {
  ArrayU32 a = NewArrayU32(2, 16);
  a.Append(7u, 0xFFFFFFFFu);
  ASSERT_EQ(a.Len(), 4u);
  EXPECT_EQ(a.Size(), 4u);
  EXPECT_EQ(a.Bytes(), 16u);
  EXPECT_EQ(std::vector<std::uint32_t>(a.Data(), a.Data() + 4), (std::vector<std::uint32_t>{0, 0, 7, 0xFFFFFFFFu}));
}

}  // namespace
}  // namespace math32
