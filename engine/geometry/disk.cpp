/*
 * Builds a triangle fan: a centre vertex followed by segments + 1 rim vertices, with each
 * neighbouring rim pair joined to the centre.
 */
#include "geometry/disk.h"

#include <cmath>

#include "util/panic.h"

namespace geometry {

Shape DiskSectorShape(double radius, int segments, double thetaStart, double thetaLength) {
  if (segments < 3) {
    util::Panic("Invalid argument: segments. The number of segments needs to be greater or equal to 3.");
  }
  Shape shape;
  shape.positions.Append(0, 0, 0);
  shape.normals.Append(0, 0, 1);
  shape.texcoords.Append(0.5f, 0.5f);
  const auto r = static_cast<float>(radius);
  // Both end angles are included, so a full circle repeats its first rim vertex: 3 segments give 5
  // vertices and 3 triangles.
  for (int k = 0; k <= segments; ++k) {
    const double angle = thetaStart + (static_cast<double>(k) / segments) * thetaLength;
    const auto x = static_cast<float>(std::cos(angle) * radius);
    const auto y = static_cast<float>(std::sin(angle) * radius);
    shape.positions.Append(x, y, 0);
    shape.normals.Append(0, 0, 1);
    // Maps the circle of radius r onto the unit square, with the centre at (0.5, 0.5).
    shape.texcoords.Append((x / r + 1) * 0.5f, (y / r + 1) * 0.5f);
  }
  // Rim vertex i, the next one, then the centre: counter-clockwise seen from +Z when thetaLength
  // is positive.
  for (uint32_t i = 1; i <= static_cast<uint32_t>(segments); ++i) shape.indices.Append(i, i + 1, 0);
  return shape;
}

std::shared_ptr<Geometry> NewDiskSector(double radius, int segments, double thetaStart, double thetaLength) {
  auto geom = NewShapeGeometry(DiskSectorShape(radius, segments, thetaStart, thetaLength));
  geom->SetVolume(0);
  return geom;
}

std::shared_ptr<Geometry> NewDisk(double radius, int segments) {
  return NewDiskSector(radius, segments, 0, 6.283185307179586);
}

}  // namespace geometry
