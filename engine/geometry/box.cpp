/*
 * Builds a box as six separately generated grids. The face table gives each face's in-plane axes,
 * their directions and which side it sits on. BuildFace appends that face's vertices, normals,
 * texture coordinates, triangle indices and one material group to the shared shape. The geometry
 * wrapper adds bounds, area and volume computed directly from the extents.
 */
#include "geometry/box.h"

#include <array>

#include "math32/math.h"
#include "util/panic.h"

namespace geometry {
namespace {

enum Axis { X = 0, Y = 1, Z = 2 };

// A face spans axes u and v and sits at w = side × half the extent along w.
struct Face {
  Axis u, v, w;
  // udir and vdir flip where the grid's columns and rows start along u and v; side picks the face
  // at +w or -w.
  float udir, vdir, side;
};

constexpr Face kFaces[] = {
    {Z, Y, X, -1, -1, +1},  // +X
    {Z, Y, X, +1, -1, -1},  // -X
    {X, Z, Y, +1, +1, +1},  // +Y
    {X, Z, Y, +1, -1, -1},  // -Y
    {X, Y, Z, +1, -1, +1},  // +Z
    {X, Y, Z, -1, -1, -1},  // -Z
};

void AppendVector(math32::ArrayF32& to, const std::array<float, 3>& v) { to.Append(v[0], v[1], v[2]); }

void BuildFace(Shape& shape, const Face& face, const std::array<float, 3>& extent, const std::array<int, 3>& segments,
               int64_t matindex) {
  // This face's indices start after the vertices already in the shape.
  const auto offset = static_cast<uint32_t>(shape.Vertices());
  const auto startIndex = static_cast<int64_t>(shape.indices.Len());
  const float fw = extent[face.u], fh = extent[face.v];
  // Segment counts follow the axes: the +X face, spanning Z and Y, uses the length and height
  // counts.
  const int gx = segments[face.u], gy = segments[face.v];
  const float depth = face.side * (0.5f * extent[face.w]);
  std::array<float, 3> normal{};
  normal[face.w] = depth > 0 ? 1 : -1;
  const float segW = fw / static_cast<float>(gx), segH = fh / static_cast<float>(gy);
  const float halfW = 0.5f * fw, halfH = 0.5f * fh;
  // A (gx+1) by (gy+1) grid of vertices; one segment each way gives the four corners.
  for (int iy = 0; iy <= gy; ++iy) {
    for (int ix = 0; ix <= gx; ++ix) {
      std::array<float, 3> p;
      p[face.u] = face.udir * (static_cast<float>(ix) * segW - halfW);
      p[face.v] = face.vdir * (static_cast<float>(iy) * segH - halfH);
      p[face.w] = depth;
      AppendVector(shape.positions, p);
      AppendVector(shape.normals, normal);
      shape.texcoords.Append(static_cast<float>(ix) / static_cast<float>(gx),
                             1 - static_cast<float>(iy) / static_cast<float>(gy));
    }
  }
  const auto row = static_cast<uint32_t>(gx + 1);
  for (uint32_t iy = 0; iy < static_cast<uint32_t>(gy); ++iy) {
    for (uint32_t ix = 0; ix < static_cast<uint32_t>(gx); ++ix) {
      const uint32_t a = offset + ix + row * iy;
      const uint32_t b = offset + ix + row * (iy + 1);
      const uint32_t c = offset + ix + 1 + row * (iy + 1);
      const uint32_t d = offset + ix + 1 + row * iy;
      // Two triangles per cell, a-b-d and b-c-d; a and d lie on row iy, and b and c on the row
      // after.
      shape.indices.Append(a, b, d, b, c, d);
    }
  }
  // The group covers exactly this face's indices: 6 per cell, so 6 for a one-segment face.
  shape.groups.push_back({startIndex, static_cast<int64_t>(shape.indices.Len()) - startIndex, matindex, ""});
}

}  // namespace

Shape SegmentedBoxShape(float width, float height, float length, int widthSegments, int heightSegments,
                        int lengthSegments) {
  if (widthSegments < 1 || heightSegments < 1 || lengthSegments < 1) {
    util::Panic("Invalid argument(s). All segment quantities should be greater than zero.");
  }
  Shape shape;
  const std::array<float, 3> extent{width, height, length};
  const std::array<int, 3> segments{widthSegments, heightSegments, lengthSegments};
  int64_t matindex = 0;
  // Material indices 0 to 5 follow the table order. A one-segment box ends with 24 vertices and 36
  // indices.
  for (const Face& face : kFaces) BuildFace(shape, face, extent, segments, matindex++);
  return shape;
}

std::shared_ptr<Geometry> NewSegmentedBox(float width, float height, float length, int widthSegments,
                                          int heightSegments, int lengthSegments) {
  auto geom = NewShapeGeometry(
      SegmentedBoxShape(width, height, length, widthSegments, heightSegments, lengthSegments));
  const math32::Vector3 half{0.5f * width, 0.5f * height, 0.5f * length};
  geom->SetBoundingBox({{-half.X, -half.Y, -half.Z}, half});
  // Half the diagonal: a cube of size 2 gives sqrt(3), about 1.732.
  const float radius = math32::Sqrt(math32::Pow(half.X, 2) + math32::Pow(half.Y, 2) + math32::Pow(half.Z, 2));
  geom->SetBoundingSphere({{0, 0, 0}, radius});
  // For a cube of size 2: area 24, volume 8.
  geom->SetArea(2 * (width * height + width * length + height * length));
  geom->SetVolume(width * height * length);
  return geom;
}

std::shared_ptr<Geometry> NewSegmentedCube(float size, int segments) {
  return NewSegmentedBox(size, size, size, segments, segments, segments);
}

std::shared_ptr<Geometry> NewCube(float size) { return NewSegmentedCube(size, 1); }

}  // namespace geometry
