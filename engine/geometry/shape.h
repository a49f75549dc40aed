// What a generator builds before it becomes a geometry: one array per vertex
// attribute, the triangle indices and the material groups. The arrays are
// also what the generators' tests look at.
#pragma once

#include <memory>
#include <vector>

#include "geometry/geometry.h"
#include "math32/array.h"

namespace geometry {

struct Shape {
  math32::ArrayF32 positions = math32::NewArrayF32(0, 16);  // x, y, z per vertex
  math32::ArrayF32 normals = math32::NewArrayF32(0, 16);    // x, y, z per vertex
  math32::ArrayF32 texcoords = math32::NewArrayF32(0, 16);  // u, v per vertex
  math32::ArrayU32 indices = math32::NewArrayU32(0, 16);    // counter-clockwise seen from the normals' side
  std::vector<Group> groups;

  std::size_t Vertices() const { return positions.Len() / 3; }
};

// A geometry with the shape's indices, groups and three buffers of one
// attribute each: positions, normals, texture coordinates.
std::shared_ptr<Geometry> NewShapeGeometry(Shape shape);

}  // namespace geometry
