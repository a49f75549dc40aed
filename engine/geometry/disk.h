// A disk sector: a fan of triangles in the XY plane facing +Z around a centre vertex.
#pragma once

#include <memory>

#include "geometry/geometry.h"
#include "geometry/shape.h"

namespace geometry {

// `segments` rim segments (at least 3, else the program aborts) from angle
// `thetaStart` over `thetaLength` radians; the last rim vertex closes the sector.
Shape DiskSectorShape(double radius, int segments, double thetaStart, double thetaLength);
std::shared_ptr<Geometry> NewDiskSector(double radius, int segments, double thetaStart, double thetaLength);
// The whole circle from angle 0; three segments make a triangle.
std::shared_ptr<Geometry> NewDisk(double radius, int segments);

}  // namespace geometry
