/*
 * Builds the triangle mesh. The constructor names its four matrix uniforms and, when given a
 * material, adds one unit over the whole geometry. RenderSetup then uploads the model, model-view,
 * MVP and normal matrices stored on the graphic, ignoring the camera it is passed.
 */
#include "graphic/mesh.h"

namespace graphic {

Mesh::Mesh(std::shared_ptr<geometry::IGeometry> igeom, std::shared_ptr<material::IMaterial> imat)
    : Graphic(std::move(igeom), GL_TRIANGLES) {
  uniMm_.Init("ModelMatrix");
  uniMVm_.Init("ModelViewMatrix");
  uniMVPm_.Init("MVP");
  uniNm_.Init("NormalMatrix");
  // Start 0 and count 0 make the unit span the whole geometry.
  if (imat) AddMaterial(*this, std::move(imat), 0, 0);
}

void Mesh::RenderSetup(gls::GLS& gs, const core::RenderInfo&) {
  UploadMatrix4(gs, uniMm_, ModelMatrix());
  UploadMatrix4(gs, uniMVm_, ModelViewMatrix());
  UploadMatrix4(gs, uniMVPm_, ModelViewProjectionMatrix());
  UploadNormalMatrix(gs, uniNm_, ModelViewMatrix());
}

std::shared_ptr<Mesh> NewMesh(std::shared_ptr<geometry::IGeometry> igeom, std::shared_ptr<material::IMaterial> imat) {
  return std::make_shared<Mesh>(std::move(igeom), std::move(imat));
}

}  // namespace graphic
