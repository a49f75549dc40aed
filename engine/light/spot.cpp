/*
 * Each setup maps the node's world position as a point and its world direction as a direction into
 * view space, then uploads the record.
 */
#include "light/spot.h"

namespace light {

void Spot::RenderSetup(gls::GLS& gs, const core::RenderInfo& rinfo, int32_t idx) {
  math32::Vector3 direction;
  WorldDirection(direction);
  udata_.position = viewPosition(rinfo, 1);
  udata_.direction = ToView(direction, 0, rinfo);
  upload(gs, idx);
}

std::shared_ptr<Spot> NewSpot(const math32::Color& color, float intensity) {
  return std::make_shared<Spot>(color, intensity);
}

}  // namespace light
