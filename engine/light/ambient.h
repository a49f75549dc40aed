// Light that reaches every surface alike: "AmbientLightColor"[idx] gets colour × intensity.
#pragma once

#include <memory>

#include "light/light.h"

namespace light {

class Ambient : public Light {
 public:
  Ambient(const math32::Color& color, float intensity) : Light("AmbientLightColor", color, intensity) {}

  // The product with the colour is formed at each upload.
  void SetIntensity(float intensity) { intensity_ = intensity; }
  void RenderSetup(gls::GLS& gs, const core::RenderInfo& rinfo, int32_t idx) override;
};

std::shared_ptr<Ambient> NewAmbient(const math32::Color& color, float intensity);

}  // namespace light
