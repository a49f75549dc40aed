// A unit cube textured from inside with six images, drawn around the camera:
// its translation is dropped, so only rotation and scale change the view.
#pragma once

#include <memory>
#include <string_view>

#include "embed/store.h"
#include "graphic/graphic.h"
#include "util/result.h"

namespace graphic {

class Skybox : public Graphic {
 public:
  // The cube without draw units; never frustum-culled, render order 100.
  Skybox();

  // "ModelViewMatrix", "MVP" and "NormalMatrix" of the model-view matrix
  // without its translation.
  void RenderSetup(gls::GLS& gs, const core::RenderInfo& rinfo) override;

 private:
  gls::Uniform uniMVm_;
  gls::Uniform uniMVPm_;
  gls::Uniform uniNm_;
};

// The model-view matrix the skybox is drawn with.
math32::Matrix4 SkyboxModelView(math32::Matrix4 mv);

// Faces in the order +X, -X, +Y, -Y, +Z, -Z; each is the store's file
// prefix + face + "." + extension, shown by an unlit "standard" material.
// The first face that cannot be loaded gives its error, and the remaining
// faces are not read.
util::Result<std::shared_ptr<Skybox>> NewEmbedSkybox(const embed::Store& store, std::string_view prefix,
                                                     std::string_view extension, std::string_view px,
                                                     std::string_view nx, std::string_view py, std::string_view ny,
                                                     std::string_view pz, std::string_view nz);

}  // namespace graphic
