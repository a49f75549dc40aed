// A plane in the XY plane facing +Z, centred on the origin, as a grid of
// quads whose rows run from the top edge down. It has no material groups.
#pragma once

#include <memory>

#include "geometry/geometry.h"
#include "geometry/shape.h"

namespace geometry {

// Segment counts are not checked: below 1 the coordinates are not finite
// and there are no triangles.
Shape SegmentedPlaneShape(float width, float height, int widthSegments, int heightSegments);
std::shared_ptr<Geometry> NewSegmentedPlane(float width, float height, int widthSegments, int heightSegments);
std::shared_ptr<Geometry> NewPlane(float width, float height);

}  // namespace geometry
