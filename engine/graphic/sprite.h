// A textured quad in its own XY plane that always faces the camera.
#pragma once

#include <memory>

#include "graphic/graphic.h"
#include "math32/vector3.h"

namespace graphic {

// The sprite's model-view matrix: the position and scale of view × world,
// with the rotation replaced by a turn about the view axis by the node's own
// Z angle. A negative own scale Y turns it half around X, a negative own
// scale X half around Y.
math32::Matrix4 SpriteModelView(const math32::Matrix4& view, const math32::Matrix4& world,
                                const math32::Vector3& ownScale, float ownRotationZ);

class Sprite : public Graphic {
 public:
  // A width × height quad centred on the origin, texture coordinates 0..1,
  // one draw unit over all of it.
  Sprite(float width, float height, std::shared_ptr<material::IMaterial> imat);

  // Only "MVP", from SpriteModelView.
  void RenderSetup(gls::GLS& gs, const core::RenderInfo& rinfo) override;

 private:
  gls::Uniform uniMVPM_;
};

std::shared_ptr<Sprite> NewSprite(float width, float height, std::shared_ptr<material::IMaterial> imat);

}  // namespace graphic
