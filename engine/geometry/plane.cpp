/*
 * Builds a plane as a (widthSegments + 1) × (heightSegments + 1) grid of vertices, row by row from
 * the top edge, with two triangles per cell. NewSegmentedPlane turns the grid into a geometry and
 * sets its area and volume.
 */
#include "geometry/plane.h"

namespace geometry {

Shape SegmentedPlaneShape(float width, float height, int widthSegments, int heightSegments) {
  Shape shape;
  const int gx = widthSegments, gy = heightSegments;
  const float segW = width / static_cast<float>(gx), segH = height / static_cast<float>(gy);
  const float halfW = 0.5f * width, halfH = 0.5f * height;
  for (int iy = 0; iy <= gy; ++iy) {
    // Position y is stored negated, so row 0 lies at the top: for height 1, iy = 0 gives y = -0.5
    // and a stored 0.5.
    const float y = static_cast<float>(iy) * segH - halfH;
    for (int ix = 0; ix <= gx; ++ix) {
      const float x = static_cast<float>(ix) * segW - halfW;
      shape.positions.Append(x, -y, 0);
      shape.normals.Append(0, 0, 1);
      shape.texcoords.Append(static_cast<double>(ix) / gx, 1 - static_cast<double>(iy) / gy);
    }
  }
  const auto row = static_cast<uint32_t>(gx + 1);
  for (uint32_t iy = 0; static_cast<int>(iy) < gy; ++iy) {
    for (uint32_t ix = 0; static_cast<int>(ix) < gx; ++ix) {
      // a is a cell's top-left vertex, b the one below it, c the one below-right and d the one to
      // its right. With rows of 3, the first cell gives 0, 3, 1 and 3, 4, 1.
      const uint32_t a = ix + row * iy;
      const uint32_t b = ix + row * (iy + 1);
      const uint32_t c = b + 1;
      const uint32_t d = a + 1;
      shape.indices.Append(a, b, d, b, c, d);
    }
  }
  return shape;
}

std::shared_ptr<Geometry> NewSegmentedPlane(float width, float height, int widthSegments, int heightSegments) {
  auto geom = NewShapeGeometry(SegmentedPlaneShape(width, height, widthSegments, heightSegments));
  geom->SetArea(width * height);
  geom->SetVolume(0);
  return geom;
}

std::shared_ptr<Geometry> NewPlane(float width, float height) { return NewSegmentedPlane(width, height, 1, 1); }

}  // namespace geometry
