/*
 * Each setup maps the node's world position as a direction (w 0) into view space, then uploads the
 * two-vec3 record.
 */
#include "light/directional.h"

namespace light {

void Directional::RenderSetup(gls::GLS& gs, const core::RenderInfo& rinfo, int32_t idx) {
  udata_.position = viewPosition(rinfo, 0);
  upload(gs, idx);
}

std::shared_ptr<Directional> NewDirectional(const math32::Color& color, float intensity) {
  return std::make_shared<Directional>(color, intensity);
}

}  // namespace light
