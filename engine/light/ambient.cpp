/*
 * Sends colour × intensity to element idx in one Uniform3f call; the render info is unused, as
 * ambient light has no position.
 */
#include "light/ambient.h"

namespace light {

void Ambient::RenderSetup(gls::GLS& gs, const core::RenderInfo&, int32_t idx) {
  gs.Uniform3f(uni_.LocationIdx(gs, idx), color_.R * intensity_, color_.G * intensity_, color_.B * intensity_);
}

std::shared_ptr<Ambient> NewAmbient(const math32::Color& color, float intensity) {
  return std::make_shared<Ambient>(color, intensity);
}

}  // namespace light
