// A cone of light from the node's position along its direction:
// "SpotLight" holds the colour, view-space position and direction, and the
// cone's and distance's decays.
#pragma once

#include <cstddef>
#include <memory>

#include "light/light.h"
#include "math32/vector3.h"

namespace light {

struct SpotRecord {
  math32::Color color;  // colour × intensity
  math32::Vector3 position;
  math32::Vector3 direction;
  float angularDecay;
  float cutoffAngle;
  float linearDecay;
  float quadraticDecay;
  float dummy1;  // fill the vec3; the shader reads nothing there
  float dummy2;
};
static_assert(offsetof(SpotRecord, position) == 3 * sizeof(float) &&
              offsetof(SpotRecord, direction) == 6 * sizeof(float) &&
              offsetof(SpotRecord, angularDecay) == 9 * sizeof(float) &&
              offsetof(SpotRecord, cutoffAngle) == 10 * sizeof(float) &&
              offsetof(SpotRecord, linearDecay) == 11 * sizeof(float) &&
              offsetof(SpotRecord, quadraticDecay) == 12 * sizeof(float) && sizeof(SpotRecord) == 60);

class Spot : public RecordLight<SpotRecord> {
 public:
  // Decays and cut-off start at 0.
  Spot(const math32::Color& color, float intensity) : RecordLight("SpotLight", color, intensity) {}

  void SetAngularDecay(float decay) { udata_.angularDecay = decay; }
  void SetCutoffAngle(float angle) { udata_.cutoffAngle = angle; }
  void SetLinearDecay(float decay) { udata_.linearDecay = decay; }
  void SetQuadraticDecay(float decay) { udata_.quadraticDecay = decay; }
  void RenderSetup(gls::GLS& gs, const core::RenderInfo& rinfo, int32_t idx) override;
};

std::shared_ptr<Spot> NewSpot(const math32::Color& color, float intensity);

}  // namespace light
