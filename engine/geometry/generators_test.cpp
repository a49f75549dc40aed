/*
 * Checks the plane, disk sector and box generators against a table of expected layouts: vertex and
 * index counts, the leading indices, sampled vertices with position, normal and texture
 * coordinates, and the material groups. The same table drives a check that every triangle turns
 * counter-clockwise about its vertices' normals. Further tests cover the geometries made from
 * generators, which hold one single-attribute buffer per attribute, the measures the generators
 * fill in, a plane without segments, and the aborts for segment counts below the minimum.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "geometry/box.h"
#include "geometry/disk.h"
#include "geometry/plane.h"
#include "math32/test_support.h"

namespace {

using geometry::Group;
using geometry::Shape;
using math32::Vector3;

struct Vertex {
  std::size_t index;
  Vector3 position;
  Vector3 normal;
  float u, v;
};

// One generator call and what it must produce. firstIndices is compared with only that many
// leading indices, so it must be no longer than indexCount. Groups are matched in order. Tolerance
// applies to positions and texture coordinates, while normals use Near's default.
struct ShapeCase {
  const char* name;
  std::function<Shape()> make;
  std::size_t vertices;
  std::size_t indexCount;
  std::vector<uint32_t> firstIndices;
  std::vector<Vertex> spots;
  std::vector<Group> groups;
  float tolerance;
};

// Reads the three floats at vertex * 3. A failed read is recorded as a test failure, and v is
// returned as constructed.
Vector3 At(const math32::ArrayF32& a, std::size_t vertex) {
  Vector3 v;
  EXPECT_TRUE(a.GetVector3(vertex * 3, v));
  return v;
}

const Vector3 kFront{0, 0, 1};
// The disk maps x and y over its diameter 3 into 0 to 1: u = 0.5 + x / 3 gives 0.25 for x = -0.75,
// and v = 0.5 ± kSin120 / 3 for the other two corners.
const float kSin120 = 1.299038106f;  // 1.5 × sin 120°

// Plane 2 x 1 puts vertex 0 at the top left (-1, 0.5) and triangles 0,2,1 and 2,3,1 over its one
// cell. The disk of four segments over a full turn has 6 vertices: the centre, then five rim
// points, the last repeating the first at angle 2π. The half disk starting at π/2 runs from the
// top (0, 2) over π to the bottom (0, -2).
const std::vector<ShapeCase>& Cases() {
  // Built once, at the first call. The 2 x 4 x 6 box in 1, 2 and 3 segments gives 4 × 3 = 12
  // vertices on each X face, 2 × 4 = 8 on each Y face and 2 × 3 = 6 on each Z face, 52 in all. It
  // gives 36 + 36 + 18 + 18 + 12 + 12 = 132 indices, one group per face. Its +X face has rows of
  // 4, so vertex 5 is row 1, column 1: (1, 0, 1) with u = 1/3 and v = 0.5.
  static const std::vector<ShapeCase> cases = {
      {"plane 2 x 1", [] { return geometry::SegmentedPlaneShape(2, 1, 1, 1); }, 4, 6, {0, 2, 1, 2, 3, 1},
       {{0, {-1, 0.5f, 0}, kFront, 0, 1},
        {1, {1, 0.5f, 0}, kFront, 1, 1},
        {2, {-1, -0.5f, 0}, kFront, 0, 0},
        {3, {1, -0.5f, 0}, kFront, 1, 0}},
       {}, 0},
      {"plane 1 x 1 in two columns", [] { return geometry::SegmentedPlaneShape(1, 1, 2, 1); }, 6, 12,
       {0, 3, 1, 3, 4, 1, 1, 4, 2, 4, 5, 2},
       {{1, {0, 0.5f, 0}, kFront, 0.5f, 1}, {5, {0.5f, -0.5f, 0}, kFront, 1, 0}}, {}, 0},
      {"disk of four segments", [] { return geometry::DiskSectorShape(1, 4, 0, 6.283185307179586); }, 6, 12,
       {1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0},
       {{0, {0, 0, 0}, kFront, 0.5f, 0.5f},
        {1, {1, 0, 0}, kFront, 1, 0.5f},
        {2, {0, 1, 0}, kFront, 0.5f, 1},
        {3, {-1, 0, 0}, kFront, 0, 0.5f},
        {4, {0, -1, 0}, kFront, 0.5f, 0},
        {5, {1, 0, 0}, kFront, 1, 0.5f}},
       {}, 1e-6f},
      {"triangle: a disk of three segments", [] { return geometry::DiskSectorShape(1.5, 3, 0, 6.283185307179586); },
       5, 9, {1, 2, 0, 2, 3, 0, 3, 4, 0},
       {{1, {1.5f, 0, 0}, kFront, 1, 0.5f},
        {2, {-0.75f, kSin120, 0}, kFront, 0.25f, 0.5f + kSin120 / 3},
        {3, {-0.75f, -kSin120, 0}, kFront, 0.25f, 0.5f - kSin120 / 3},
        {4, {1.5f, 0, 0}, kFront, 1, 0.5f}},
       {}, 1e-6f},
      {"half disk from the top", [] { return geometry::DiskSectorShape(2, 3, M_PI / 2, M_PI); }, 5, 9,
       {1, 2, 0, 2, 3, 0, 3, 4, 0},
       {{1, {0, 2, 0}, kFront, 0.5f, 1}, {4, {0, -2, 0}, kFront, 0.5f, 0}}, {}, 1e-6f},
      {"unit cube", [] { return geometry::SegmentedBoxShape(1, 1, 1, 1, 1, 1); }, 24, 36,
       {0, 2, 1, 2, 3, 1, 4, 6, 5, 6, 7, 5},
       {{0, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, 0, 1},
        {1, {0.5f, 0.5f, -0.5f}, {1, 0, 0}, 1, 1},
        {2, {0.5f, -0.5f, 0.5f}, {1, 0, 0}, 0, 0},
        {3, {0.5f, -0.5f, -0.5f}, {1, 0, 0}, 1, 0},
        {4, {-0.5f, 0.5f, -0.5f}, {-1, 0, 0}, 0, 1},
        {8, {-0.5f, 0.5f, -0.5f}, {0, 1, 0}, 0, 1},
        {12, {-0.5f, -0.5f, 0.5f}, {0, -1, 0}, 0, 1},
        {16, {-0.5f, 0.5f, 0.5f}, {0, 0, 1}, 0, 1},
        {20, {0.5f, 0.5f, -0.5f}, {0, 0, -1}, 0, 1}},
       {{0, 6, 0, ""}, {6, 6, 1, ""}, {12, 6, 2, ""}, {18, 6, 3, ""}, {24, 6, 4, ""}, {30, 6, 5, ""}}, 0},
      {"box 2 x 4 x 6 in 1, 2, 3 segments", [] { return geometry::SegmentedBoxShape(2, 4, 6, 1, 2, 3); }, 52, 132,
       {0, 4, 1, 4, 5, 1},
       {{0, {1, 2, 3}, {1, 0, 0}, 0, 1},
        {5, {1, 0, 1}, {1, 0, 0}, 1.0f / 3, 0.5f},
        {12, {-1, 2, -3}, {-1, 0, 0}, 0, 1},
        {24, {-1, 2, -3}, {0, 1, 0}, 0, 1},
        {25, {1, 2, -3}, {0, 1, 0}, 1, 1},
        {51, {-1, -2, -3}, {0, 0, -1}, 1, 0}},
       {{0, 36, 0, ""}, {36, 36, 1, ""}, {72, 18, 2, ""}, {90, 18, 3, ""}, {108, 12, 4, ""}, {120, 12, 5, ""}},
       0},
  };
  return cases;
}

TEST(Generators, LayOutVerticesIndicesAndGroups) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Shape s = c.make();
    // An ASSERT ends the whole test, not just this case. Counts are asserted where later reads
    // index by them.
    ASSERT_EQ(s.Vertices(), c.vertices);
    EXPECT_EQ(s.normals.Len(), 3 * c.vertices);
    EXPECT_EQ(s.texcoords.Len(), 2 * c.vertices);
    ASSERT_EQ(s.indices.Len(), c.indexCount);
    const std::vector<uint32_t> first(s.indices.Data(), s.indices.Data() + c.firstIndices.size());
    EXPECT_EQ(first, c.firstIndices);
    for (const auto& want : c.spots) {
      SCOPED_TRACE(::testing::Message() << "vertex " << want.index);
      EXPECT_TRUE(math32::Near(At(s.positions, want.index), want.position, c.tolerance));
      EXPECT_TRUE(math32::Near(At(s.normals, want.index), want.normal));
      EXPECT_NEAR(s.texcoords.Data()[2 * want.index], want.u, c.tolerance);
      EXPECT_NEAR(s.texcoords.Data()[2 * want.index + 1], want.v, c.tolerance);
    }
    // Asserted so the loop below stays within both lists.
    ASSERT_EQ(s.groups.size(), c.groups.size());
    for (std::size_t i = 0; i < c.groups.size(); ++i) {
      EXPECT_EQ(s.groups[i].Start, c.groups[i].Start) << "group " << i;
      EXPECT_EQ(s.groups[i].Count, c.groups[i].Count) << "group " << i;
      EXPECT_EQ(s.groups[i].Matindex, c.groups[i].Matindex) << "group " << i;
      EXPECT_EQ(s.groups[i].Matid, "") << "group " << i;
    }
  }
}

// Every triangle refers to existing vertices and turns counter-clockwise
// about the normal of its vertices.
TEST(Generators, TrianglesFaceTheirNormals) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Shape s = c.make();
    const uint32_t* idx = s.indices.Data();
    for (std::size_t t = 0; t + 2 < s.indices.Len(); t += 3) {
      // Indices are checked before At uses them.
      ASSERT_LT(idx[t], s.Vertices());
      ASSERT_LT(idx[t + 1], s.Vertices());
      ASSERT_LT(idx[t + 2], s.Vertices());
      const Vector3 p0 = At(s.positions, idx[t]), p1 = At(s.positions, idx[t + 1]), p2 = At(s.positions, idx[t + 2]);
      const Vector3 e1{p1.X - p0.X, p1.Y - p0.Y, p1.Z - p0.Z}, e2{p2.X - p0.X, p2.Y - p0.Y, p2.Z - p0.Z};
      // The cross product e1 × e2 must be positive against every vertex normal. For plane 2 x 1's
      // triangle 0,2,1, e1 = (0, -1, 0) and e2 = (2, 0, 0) give (0, 0, 2), which dots +Z to 2. A
      // degenerate triangle gives zero and fails.
      const Vector3 cross{e1.Y * e2.Z - e1.Z * e2.Y, e1.Z * e2.X - e1.X * e2.Z, e1.X * e2.Y - e1.Y * e2.X};
      for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_GT(cross.Dot(At(s.normals, idx[t + k])), 0) << "triangle " << t / 3;
      }
    }
  }
}

TEST(Generators, GeometriesHoldOneBufferPerAttribute) {
  const std::shared_ptr<geometry::Geometry> geometries[] = {geometry::NewPlane(2, 1), geometry::NewDisk(1.5, 3),
                                                            geometry::NewCube(1)};
  const gls::AttribType types[] = {gls::VertexPosition, gls::VertexNormal, gls::VertexTexcoord};
  for (const auto& g : geometries) {
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(::testing::Message() << "attribute " << types[i]);
      // Each attribute type must find its own buffer. That buffer holds only that attribute, at
      // offset 0, and differs from the buffers of the types before it.
      const gls::VBO* vbo = g->VBO(types[i]);
      ASSERT_NE(vbo, nullptr);
      ASSERT_EQ(vbo->Attributes().size(), 1u);
      EXPECT_EQ(vbo->Attributes()[0].ByteOffset, 0u);
      for (std::size_t j = 0; j < i; ++j) EXPECT_NE(vbo, g->VBO(types[j]));
    }
  }
  auto plane = geometry::NewPlane(2, 1);
  // Items counts the first buffer, which holds the positions, so a 2 x 1 plane gives its 4
  // vertices.
  EXPECT_EQ(plane->Items(), 4u);
  EXPECT_EQ(plane->Indices().Len(), 6u);
  EXPECT_EQ(plane->GroupCount(), 0u);
  EXPECT_EQ(geometry::NewCube(1)->GroupCount(), 6u);
}

TEST(Generators, KnownMeasuresAreFilledIn) {
  // The 2 x 4 x 6 box spans ±1, ±2, ±3. Its sphere radius is √(1 + 4 + 9) = √14, its area 2 × (8 +
  // 12 + 24) = 88 and its volume 48.
  auto box = geometry::NewSegmentedBox(2, 4, 6, 1, 2, 3);
  // Known from the start: replaced positions do not move it.
  box->VBO(gls::VertexPosition)->SetBuffer(math32::ArrayF32(3, 3));
  EXPECT_TRUE(math32::Near(box->BoundingBox().Min, Vector3{-1, -2, -3}));
  EXPECT_TRUE(math32::Near(box->BoundingBox().Max, Vector3{1, 2, 3}));
  ASSERT_TRUE(box->BoundingSphere());
  EXPECT_FLOAT_EQ(box->BoundingSphere()->Radius, std::sqrt(14.0f));
  EXPECT_TRUE(math32::Near(box->BoundingSphere()->Center, Vector3{0, 0, 0}));
  EXPECT_EQ(box->Area(), 88.0f);
  EXPECT_EQ(box->Volume(), 48.0f);

  auto plane = geometry::NewSegmentedPlane(3, 2, 2, 2);
  EXPECT_EQ(plane->Area(), 6.0f);
  EXPECT_EQ(plane->Volume(), 0.0f);
  EXPECT_FALSE(plane->BoundingSphere());
  // Computed at the first request, from the positions there are then.
  plane->VBO(gls::VertexPosition)->SetBuffer(math32::ArrayF32(3, 3));
  EXPECT_TRUE(math32::Near(plane->BoundingBox().Max, Vector3{0, 0, 0}));

  auto disk = geometry::NewDisk(1, 5);
  // The disk sets a volume of 0 but no area. Its box comes from the rim points, the lowest at
  // angle 2π·4/5 with y ≈ -0.951.
  EXPECT_EQ(disk->Volume(), 0.0f);
  EXPECT_FALSE(disk->Area());
  EXPECT_NEAR(disk->BoundingBox().Max.X, 1, 1e-6);
  EXPECT_NEAR(disk->BoundingBox().Min.Y, std::sin(2 * M_PI * 4 / 5), 1e-6);
}

TEST(Generators, APlaneWithoutSegmentsHasNoTriangles) {
  // With no width segments the segment width is 1 / 0 = inf. Each row then holds one vertex at x =
  // 0 × inf - 0.5, which is not a number, and the cell loop never runs: 2 vertices, no indices.
  const Shape s = geometry::SegmentedPlaneShape(1, 1, 0, 1);
  EXPECT_EQ(s.indices.Len(), 0u);
  EXPECT_EQ(s.Vertices(), 2u);
  EXPECT_FALSE(std::isfinite(s.positions.Data()[0]));
}

TEST(GeneratorsDeathTest, SegmentCountsBelowTheMinimumAbort) {
  // The death tests match the panic text: a disk sector needs at least 3 segments, and a box needs
  // a positive count on every axis.
  EXPECT_DEATH(geometry::NewDiskSector(1, 2, 0, 1),
               "Invalid argument: segments\\. The number of segments needs to be greater or equal to 3\\.");
  for (const auto& counts : {std::array{0, 1, 1}, std::array{1, 0, 1}, std::array{1, 1, -1}}) {
    EXPECT_DEATH(geometry::NewSegmentedBox(1, 1, 1, counts[0], counts[1], counts[2]),
                 "Invalid argument\\(s\\)\\. All segment quantities should be greater than zero\\.");
  }
}

}  // namespace
