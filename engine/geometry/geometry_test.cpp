/*
 * Unit tests of Geometry without GL. They cover attribute uniqueness across buffers, lookup by
 * attribute type, vertex counting from the first buffer, reading positions out of an interleaved
 * buffer, the cached bounding box and the group list.
 */
#include "geometry/geometry.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "geometry/plane.h"
#include "math32/test_support.h"

namespace {

using geometry::Geometry;
using math32::Vector3;

// Builds one buffer whose attributes follow in the given order, so its values are read
// interleaved. A texture coordinate then a position takes five floats per vertex.
std::unique_ptr<gls::VBO> Buffer(std::initializer_list<float> values, std::initializer_list<gls::AttribType> types) {
  math32::ArrayF32 data;
  for (float v : values) data.Append(v);
  auto vbo = gls::NewVBO(std::move(data));
  for (auto t : types) vbo->AddAttrib(t);
  return vbo;
}

std::vector<Vector3> Positions(const Geometry& g) {
  std::vector<Vector3> seen;
  g.ReadVertices([&seen](const Vector3& p) {
    seen.push_back(p);
    return false;
  });
  return seen;
}

// The third buffer repeats VertexPosition from the second, so AddVBO panics with that name.
TEST(GeometryDeathTest, AttributeNamesAreUniqueAcrossBuffers) {
  EXPECT_DEATH(
      {
        auto g = geometry::NewGeometry();
        g->AddVBO(Buffer({0, 0, 0}, {gls::VertexNormal}));
        g->AddVBO(Buffer({0, 0, 0, 0, 0}, {gls::VertexTexcoord, gls::VertexPosition}));
        g->AddVBO(Buffer({0, 0, 0}, {gls::VertexPosition}));
      },
      "Geometry\\.AddVBO: geometry already has a VBO with attribute name:VertexPosition\n");
}

TEST(Geometry, FindsBuffersByAttributeAndCountsTheFirstOnesVertices) {
  auto g = geometry::NewGeometry();
  EXPECT_EQ(g->Items(), 0u);
  EXPECT_EQ(g->VBO(gls::VertexPosition), nullptr);

  g->AddVBO(Buffer({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {gls::VertexNormal}));
  // Within one buffer nothing is checked, and positions here come after a texture coordinate.
  g->AddVBO(Buffer({9, 9, 1, 2, 3, 9, 9, 4, 5, 6}, {gls::VertexTexcoord, gls::VertexPosition}));
  // Twelve normal floats in the first buffer make 4 vertices. The second buffer's 2 vertices do
  // not count.
  EXPECT_EQ(g->Items(), 4u);
  ASSERT_NE(g->VBO(gls::VertexPosition), nullptr);
  EXPECT_EQ(g->VBO(gls::VertexPosition), g->VBO(gls::VertexTexcoord));
  EXPECT_NE(g->VBO(gls::VertexNormal), g->VBO(gls::VertexPosition));

  const auto seen = Positions(*g);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(math32::Near(seen[0], Vector3{1, 2, 3}));
  EXPECT_TRUE(math32::Near(seen[1], Vector3{4, 5, 6}));

  int visits = 0;
  // The visitor returns true at its first call, which stops the reading.
  g->ReadVertices([&visits](const Vector3&) { return ++visits == 1; });
  EXPECT_EQ(visits, 1);
}

TEST(Geometry, BoundingBoxIsCachedUntilTheIndicesChange) {
  auto plane = geometry::NewPlane(1, 1);
  const math32::Box3 unit{{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}};
  EXPECT_TRUE(math32::Near(plane->BoundingBox().Min, unit.Min));
  EXPECT_TRUE(math32::Near(plane->BoundingBox().Max, unit.Max));

  math32::ArrayF32 moved;
  moved.Append(5, 6, 7, -1, -2, -3);
  plane->VBO(gls::VertexPosition)->SetBuffer(std::move(moved));
  // Replacing the positions leaves the cached box as it was.
  EXPECT_TRUE(math32::Near(plane->BoundingBox().Max, unit.Max));

  // New indices, even an empty list, clear the cache. The box now spans the moved positions, from
  // (-1, -2, -3) to (5, 6, 7).
  plane->SetIndices(math32::ArrayU32());
  EXPECT_TRUE(math32::Near(plane->BoundingBox().Min, Vector3{-1, -2, -3}));
  EXPECT_TRUE(math32::Near(plane->BoundingBox().Max, Vector3{5, 6, 7}));
}

TEST(Geometry, WithoutPositionsTheBoundingBoxIsInvertedAndKept) {
  auto g = geometry::NewGeometry();
  g->AddVBO(Buffer({0, 0, 1}, {gls::VertexNormal}));
  constexpr float big = std::numeric_limits<float>::max();
  const math32::Box3 none = g->BoundingBox();
  EXPECT_TRUE(math32::Near(none.Min, Vector3{big, big, big}));
  EXPECT_TRUE(math32::Near(none.Max, Vector3{-big, -big, -big}));
  EXPECT_EQ(big, 3.4028235e38f);

  // The inverted box was cached, so the positions added later do not change it.
  g->AddVBO(Buffer({1, 1, 1}, {gls::VertexPosition}));
  EXPECT_TRUE(math32::Near(g->BoundingBox().Min, none.Min));
}

TEST(Geometry, GroupReferencesSurviveLaterGroups) {
  auto g = geometry::NewGeometry();
  geometry::Group& first = g->AddGroup(0, 6, 0);
  // The deque keeps `first` valid through 99 more additions. The last group starts at 6 × 99 =
  // 594.
  for (int i = 1; i < 100; ++i) g->AddGroup(6 * i, 6, i);
  first.Matid = "kept";
  EXPECT_EQ(g->GroupCount(), 100u);
  EXPECT_EQ(&g->GroupAt(0), &first);
  EXPECT_EQ(g->GroupAt(0).Matid, "kept");
  EXPECT_EQ(g->GroupAt(99).Start, 594);
  EXPECT_EQ(g->GroupAt(99).Matindex, 99);
  EXPECT_EQ(g->GroupAt(99).Matid, "");
}

TEST(GeometryDeathTest, AGroupOutsideTheListAborts) {
  auto g = geometry::NewGeometry();
  g->AddGroup(0, 3, 0);
  // Both ends are checked: one past the last group, and a negative index.
  EXPECT_DEATH(g->GroupAt(1), "Invalid group index");
  EXPECT_DEATH(g->GroupAt(-1), "Invalid group index");
}

}  // namespace
