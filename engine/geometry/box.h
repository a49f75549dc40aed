// A box centred on the origin, each face a grid of quads with a material
// group of its own: +X, -X, +Y, -Y, +Z, -Z in that order.
#pragma once

#include <memory>

#include "geometry/geometry.h"
#include "geometry/shape.h"

namespace geometry {

// Extents and segment counts along X, Y and Z; a count below 1 aborts.
Shape SegmentedBoxShape(float width, float height, float length, int widthSegments, int heightSegments,
                        int lengthSegments);
// With its bounding box and sphere, area and volume already known.
std::shared_ptr<Geometry> NewSegmentedBox(float width, float height, float length, int widthSegments,
                                          int heightSegments, int lengthSegments);
std::shared_ptr<Geometry> NewSegmentedCube(float size, int segments);
std::shared_ptr<Geometry> NewCube(float size);

}  // namespace geometry
