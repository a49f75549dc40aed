/*
 * Construction sets both decays to 1. Each setup stores the node's position as a view-space point
 * (w 1), so camera moves shift it, then uploads the record.
 */
#include "light/point.h"

namespace light {

Point::Point(const math32::Color& color, float intensity) : RecordLight("PointLight", color, intensity) {
  SetLinearDecay(1);
  SetQuadraticDecay(1);
}

void Point::RenderSetup(gls::GLS& gs, const core::RenderInfo& rinfo, int32_t idx) {
  udata_.position = viewPosition(rinfo, 1);
  upload(gs, idx);
}

std::shared_ptr<Point> NewPoint(const math32::Color& color, float intensity) {
  return std::make_shared<Point>(color, intensity);
}

}  // namespace light
