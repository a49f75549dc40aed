/*
 * Turns a generator's Shape into a Geometry, moving each array into a buffer of its own. Positions
 * are added first, so Items counts the shape's vertices.
 */
#include "geometry/shape.h"

namespace geometry {
namespace {

std::unique_ptr<gls::VBO> OneAttribute(math32::ArrayF32 values, gls::AttribType type) {
  auto vbo = gls::NewVBO(std::move(values));
  vbo->AddAttrib(type);
  return vbo;
}

}  // namespace

std::shared_ptr<Geometry> NewShapeGeometry(Shape shape) {
  auto geom = NewGeometry();
  // Groups are copied without their Matid.
  for (const auto& g : shape.groups) geom->AddGroup(g.Start, g.Count, g.Matindex);
  geom->SetIndices(std::move(shape.indices));
  geom->AddVBO(OneAttribute(std::move(shape.positions), gls::VertexPosition));
  geom->AddVBO(OneAttribute(std::move(shape.normals), gls::VertexNormal));
  geom->AddVBO(OneAttribute(std::move(shape.texcoords), gls::VertexTexcoord));
  return geom;
}

}  // namespace geometry
