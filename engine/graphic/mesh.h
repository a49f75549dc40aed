// The plain triangle mesh with the matrix uniforms of the built-in shaders.
#pragma once

#include <memory>

#include "graphic/graphic.h"

namespace graphic {

class Mesh : public Graphic {
 public:
  // With a material, one draw unit over the whole geometry; without, none.
  Mesh(std::shared_ptr<geometry::IGeometry> igeom, std::shared_ptr<material::IMaterial> imat);

  // "ModelMatrix", "ModelViewMatrix", "MVP", then "NormalMatrix".
  void RenderSetup(gls::GLS& gs, const core::RenderInfo& rinfo) override;

 private:
  gls::Uniform uniMm_;
  gls::Uniform uniMVm_;
  gls::Uniform uniMVPm_;
  gls::Uniform uniNm_;
};

std::shared_ptr<Mesh> NewMesh(std::shared_ptr<geometry::IGeometry> igeom, std::shared_ptr<material::IMaterial> imat);

}  // namespace graphic
