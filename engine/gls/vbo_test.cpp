/*
 * Tests VBO layout arithmetic without GL: offsets, names and sizes produced by the order
 * attributes are added, the vertex count taken from whole strides, and the vectors ReadVectors3
 * visits. The data is 0, 1, 2, …, so every visited value is its own float index, which makes each
 * traversal readable in the expected tables.
 */
#include "gls/vbo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// n floats holding 0 to n-1, so each value equals its index.
math32::ArrayF32 Floats(int n) {
  math32::ArrayF32 a;
  for (int i = 0; i < n; ++i) a.Append(static_cast<float>(i));
  return a;
}

std::unique_ptr<gls::VBO> WithAttribs(math32::ArrayF32 data, std::vector<gls::AttribType> types) {
  auto vbo = gls::NewVBO(std::move(data));
  for (auto t : types) vbo->AddAttrib(t);
  return vbo;
}

TEST(VBO, AttributesArePackedInTheOrderAdded) {
  const auto vbo = WithAttribs(Floats(0), {gls::VertexPosition, gls::VertexNormal, gls::VertexTexcoord,
                                           gls::MatricesWeights});
  // Offsets add up as 3+3+2 floats: texcoord ends at float 8, weights start at byte 32, and the
  // stride is 12 floats or 48 bytes.
  const struct {
    gls::AttribType type;
    const char* name;
    uint32_t byteOffset;
    int32_t elements;
    int32_t floatOffset;
  } want[] = {
      {gls::VertexPosition, "VertexPosition", 0, 3, 0},
      {gls::VertexNormal, "VertexNormal", 12, 3, 3},
      {gls::VertexTexcoord, "VertexTexcoord", 24, 2, 6},
      {gls::MatricesWeights, "matricesWeights", 32, 4, 8},
  };
  ASSERT_EQ(vbo->Attributes().size(), std::size(want));
  for (const auto& w : want) {
    const gls::VBOattrib* a = vbo->Attrib(w.type);
    ASSERT_NE(a, nullptr) << w.name;
    EXPECT_EQ(vbo->AttribName(w.name), a);
    EXPECT_EQ(a->Name, w.name);
    EXPECT_EQ(a->ByteOffset, w.byteOffset) << w.name;
    EXPECT_EQ(a->NumElements, w.elements) << w.name;
    EXPECT_EQ(a->ElementType, static_cast<GLenum>(GL_FLOAT));
    EXPECT_EQ(vbo->AttribOffset(w.type), w.floatOffset) << w.name;
  }
  EXPECT_EQ(vbo->Attrib(gls::VertexColor), nullptr);
  EXPECT_EQ(vbo->AttribName("VertexColor"), nullptr);
  EXPECT_EQ(vbo->StrideSize(), 48u);
  EXPECT_EQ(vbo->Stride(), 12);
}

// Type 0 has no components, so the stride is 0 and the vertex count is 0 instead of a division by
// zero.
TEST(VBO, LayoutSizesAndVertexCount) {
  const struct {
    const char* what;
    std::vector<gls::AttribType> types;
    int floats;
    uint32_t strideSize;
    int32_t stride;
    std::size_t count;
  } cases[] = {
      {"position", {gls::VertexPosition}, 12, 12, 3, 4},
      {"position and texcoord", {gls::VertexPosition, gls::VertexTexcoord}, 20, 20, 5, 4},
      {"partial last vertex", {gls::VertexPosition, gls::VertexTexcoord}, 23, 20, 5, 4},
      {"no attributes", {}, 12, 0, 0, 0},
      {"attribute of no standard type", {0}, 12, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const auto vbo = WithAttribs(Floats(c.floats), c.types);
    EXPECT_EQ(vbo->StrideSize(), c.strideSize) << c.what;
    EXPECT_EQ(vbo->Stride(), c.stride) << c.what;
    EXPECT_EQ(vbo->AttribCount(), c.count) << c.what;
  }
}

// With position and normal in 10 floats, the normal starts at 3 and the next one at 9, where only
// one float remains. With texcoord at offset 3 and stride 5, three floats are read from 3 (taking
// the next vertex's first float), while from 8 only two remain.
TEST(VBO, ReadVectors3VisitsWholeVectorsInsideTheData) {
  using V = std::vector<float>;
  const struct {
    const char* what;
    std::vector<gls::AttribType> types;
    int floats;
    gls::AttribType read;
    int stopAfter;  // the callback returns true on this call; 0: never
    std::vector<V> visited;
  } cases[] = {
      {"position of position and texcoord", {gls::VertexPosition, gls::VertexTexcoord}, 15, gls::VertexPosition, 0,
       {{0, 1, 2}, {5, 6, 7}, {10, 11, 12}}},
      {"stops when the callback says so", {gls::VertexPosition}, 9, gls::VertexPosition, 1, {{0, 1, 2}}},
      {"partial last vertex", {gls::VertexPosition, gls::VertexNormal}, 10, gls::VertexNormal, 0, {{3, 4, 5}}},
      {"texcoord at the end of the last vertex", {gls::VertexPosition, gls::VertexTexcoord}, 10,
       gls::VertexTexcoord, 0, {{3, 4, 5}}},
      {"absent attribute", {gls::VertexPosition}, 9, gls::VertexNormal, 0, {}},
      {"no attributes", {}, 9, gls::VertexPosition, 0, {}},
      {"no data", {gls::VertexPosition}, 0, gls::VertexPosition, 0, {}},
  };
  for (const auto& c : cases) {
    const auto vbo = WithAttribs(Floats(c.floats), c.types);
    std::vector<V> visited;
    vbo->ReadVectors3(c.read, [&](const math32::Vector3& v) {
      visited.push_back({v.X, v.Y, v.Z});
      // The callback stops the walk on call number stopAfter; a size of at least 1 never equals 0.
      return static_cast<int>(visited.size()) == c.stopAfter;
    });
    EXPECT_EQ(visited, c.visited) << c.what;
  }
}

}  // namespace
