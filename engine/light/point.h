// Light from the node's position, weakening with distance: "PointLight"
// holds the colour, the view-space position and the two decays.
#pragma once

#include <cstddef>
#include <memory>

#include "light/light.h"
#include "math32/vector3.h"

namespace light {

struct PointRecord {
  math32::Color color;  // colour × intensity
  math32::Vector3 position;
  float linearDecay;
  float quadraticDecay;
  float dummy;  // fills the vec3; the shader reads nothing there
};
static_assert(offsetof(PointRecord, position) == 3 * sizeof(float) &&
              offsetof(PointRecord, linearDecay) == 6 * sizeof(float) &&
              offsetof(PointRecord, quadraticDecay) == 7 * sizeof(float) && sizeof(PointRecord) == 36);

class Point : public RecordLight<PointRecord> {
 public:
  // Both decays start at 1.
  Point(const math32::Color& color, float intensity);

  void SetLinearDecay(float decay) { udata_.linearDecay = decay; }
  void SetQuadraticDecay(float decay) { udata_.quadraticDecay = decay; }
  void RenderSetup(gls::GLS& gs, const core::RenderInfo& rinfo, int32_t idx) override;
};

std::shared_ptr<Point> NewPoint(const math32::Color& color, float intensity);

}  // namespace light
