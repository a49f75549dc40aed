/*
 * Defines the demo's shader materials. Each subclass names its shader program, and its constructor
 * binds its own float fields to uniform names. RenderSetup runs the Standard set-up first, then
 * reads each bound field and uploads it, so values the frame logic writes before a draw reach the
 * shader for that draw.
 */
#include "materials.h"

#include <utility>

namespace demo {

// The centre binding passes &fCenter.X with two components, so X and Y must sit next to each other
// with no padding.
static_assert(sizeof(math32::Vector2) == 2 * sizeof(float), "uploaded as one vec2");

// Appends in call order, and that order is the upload order in RenderSetup.
void UniformMaterial::Bind(const std::string& uniform, const float* value, int components) {
  Binding& b = bindings_.emplace_back();
  b.uniform.Init(uniform);
  b.value = value;
  b.components = components;
}

void UniformMaterial::RenderSetup(gls::GLS& gs) {
  Standard::RenderSetup(gs);
  for (Binding& b : bindings_) {
    // The location is looked up each frame through the Uniform, not stored in the binding.
    const GLint location = b.uniform.Location(gs);
    // Any count other than 2 is uploaded as a single float.
    if (b.components == 2) {
      gs.Uniform2fv(location, 1, b.value);
    } else {
      gs.Uniform1fv(location, 1, b.value);
    }
  }
}

ScrollMaterial::ScrollMaterial(const math32::Color& color) : UniformMaterial("shaderScroll", color) {}

BloomMaterial::BloomMaterial(const math32::Color& color) : UniformMaterial("shaderBloom", color) {
  Bind("bloomTime", &fTime, 1);
}

WarpMaterial::WarpMaterial(const math32::Color& color) : UniformMaterial("shaderWarp", color) {
  Bind("warpTime", &fTime, 1);
  Bind("warpFade", &fFade, 1);
}

NimbraMaterial::NimbraMaterial(const math32::Color& color) : UniformMaterial("shaderNimbra", color) {
  Bind("nimbraTime", &fTime, 1);
  Bind("nimbraScene", &fScene, 1);
  Bind("nimbraSceneTime", &fSceneTime, 1);
}

HeartBeatMaterial::HeartBeatMaterial(const math32::Color& color) : UniformMaterial("shaderHeartBeat", color) {
  Bind("heartbeatTime", &fTime, 1);
  Bind("heartbeatHue", &fHue, 1);
  Bind("heartbeatSpeed", &fSpeed, 1);
  Bind("heartbeatSize", &fSize, 1);
  // Y is read as the second float after X's address.
  Bind("heartbeatCenter", &fCenter.X, 2);
}

std::shared_ptr<ScrollMaterial> NewScrollMaterial(const math32::Color& color) {
  return std::make_shared<ScrollMaterial>(color);
}
std::shared_ptr<BloomMaterial> NewBloomMaterial(const math32::Color& color) {
  return std::make_shared<BloomMaterial>(color);
}
std::shared_ptr<WarpMaterial> NewWarpMaterial(const math32::Color& color) {
  return std::make_shared<WarpMaterial>(color);
}
std::shared_ptr<NimbraMaterial> NewNimbraMaterial(const math32::Color& color) {
  return std::make_shared<NimbraMaterial>(color);
}
std::shared_ptr<HeartBeatMaterial> NewHeartBeatMaterial(const math32::Color& color) {
  return std::make_shared<HeartBeatMaterial>(color);
}

}  // namespace demo
