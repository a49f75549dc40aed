// Light from far away along the line from the origin to the node's
// position: "DirLight" holds the colour and that direction in view space.
#pragma once

#include <cstddef>
#include <memory>

#include "light/light.h"
#include "math32/vector3.h"

namespace light {

struct DirectionalRecord {
  math32::Color color;  // colour × intensity
  math32::Vector3 position;
};
static_assert(offsetof(DirectionalRecord, position) == 3 * sizeof(float) && sizeof(DirectionalRecord) == 24);

class Directional : public RecordLight<DirectionalRecord> {
 public:
  Directional(const math32::Color& color, float intensity) : RecordLight("DirLight", color, intensity) {}

  // Rotated into view space, not moved: only the camera's turn changes it.
  void RenderSetup(gls::GLS& gs, const core::RenderInfo& rinfo, int32_t idx) override;
};

std::shared_ptr<Directional> NewDirectional(const math32::Color& color, float intensity);

}  // namespace light
