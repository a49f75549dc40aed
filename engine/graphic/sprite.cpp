/*
 * Draws a textured quad that stays in the view plane. NewQuad builds the indexed geometry that the
 * constructor hands to Graphic. RenderSetup uploads projection times SpriteModelView, which keeps
 * the position and scale of view × world and rebuilds the rotation about the view axis.
 */
#include "graphic/sprite.h"

#include "math32/quaternion.h"

namespace graphic {
namespace {

// Position then texture coordinates per vertex; two counter-clockwise
// triangles seen from +Z.
std::shared_ptr<geometry::Geometry> NewQuad(float width, float height) {
  // Half extents centre the quad on the origin: width 2 and height 1 put the corners at x ±1, y
  // ±0.5.
  const float w = 0.5f * width;
  const float h = 0.5f * height;
  math32::ArrayF32 vertices;
  vertices.Append(-w, -h, 0, 0, 0);
  vertices.Append(+w, -h, 0, 1, 0);
  vertices.Append(+w, +h, 0, 1, 1);
  vertices.Append(-w, +h, 0, 0, 1);
  math32::ArrayU32 indices;
  indices.Append(0, 1, 2, 0, 2, 3);

  auto geom = geometry::NewGeometry();
  geom->SetIndices(std::move(indices));
  auto vbo = gls::NewVBO(std::move(vertices));
  vbo->AddAttrib(gls::VertexPosition);
  vbo->AddAttrib(gls::VertexTexcoord);
  geom->AddVBO(std::move(vbo));
  return geom;
}

}  // namespace

math32::Matrix4 SpriteModelView(const math32::Matrix4& view, const math32::Matrix4& world,
                                const math32::Vector3& ownScale, float ownRotationZ) {
  constexpr float kHalfTurn = 3.1415927f;
  math32::Matrix4 mv;
  mv.MultiplyMatrices(view, world);
  math32::Vector3 position, scale;
  math32::Quaternion discarded;
  // The decomposed rotation is dropped, so neither the node's nor the camera's orientation turns
  // the quad away from the viewer.
  mv.Decompose(position, discarded, scale);

  // For example, own scale (1, -1, 1) and Z rotation 0 give Euler angles (π, 0, 0).
  const math32::Vector3 euler{ownScale.Y < 0 ? kHalfTurn : 0, ownScale.X < 0 ? kHalfTurn : 0, ownRotationZ};
  math32::Quaternion q;
  q.SetFromEuler(euler);
  math32::Matrix4 m;
  m.Compose(position, q, scale);
  return m;
}

Sprite::Sprite(float width, float height, std::shared_ptr<material::IMaterial> imat)
    : Graphic(NewQuad(width, height), GL_TRIANGLES) {
  AddMaterial(*this, std::move(imat), 0, 0);
  uniMVPM_.Init("MVP");
}

void Sprite::RenderSetup(gls::GLS& gs, const core::RenderInfo& rinfo) {
  math32::Matrix4 mvp;
  mvp.MultiplyMatrices(rinfo.ProjMatrix, SpriteModelView(rinfo.ViewMatrix, MatrixWorld(), Scale(), Rotation().Z));
  UploadMatrix4(gs, uniMVPM_, mvp);
}

std::shared_ptr<Sprite> NewSprite(float width, float height, std::shared_ptr<material::IMaterial> imat) {
  return std::make_shared<Sprite>(width, height, std::move(imat));
}

}  // namespace graphic
