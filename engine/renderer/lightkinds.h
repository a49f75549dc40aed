// The four kinds of light, for the shader manager and the renderer alone:
// their bit of a material's light mask, the count a program is built for,
// and how to tell a light of the kind. The order is that of the renderer's
// lists and of the uploads.
#pragma once

#include <array>
#include <cstdint>

#include "light/ambient.h"
#include "light/directional.h"
#include "light/point.h"
#include "light/spot.h"
#include "material/material.h"
#include "renderer/shaman.h"

namespace renderer {

struct LightKind {
  int64_t bit;
  int64_t ShaderSpecs::*max;
  bool (*is)(light::ILight&);
};

template <typename Kind>
bool IsLightOf(light::ILight& light) {
  return dynamic_cast<Kind*>(&light) != nullptr;
}

inline constexpr std::array<LightKind, 4> kLightKinds = {{
    {material::UseLightAmbient, &ShaderSpecs::AmbientLightsMax, IsLightOf<light::Ambient>},
    {material::UseLightDirectional, &ShaderSpecs::DirLightsMax, IsLightOf<light::Directional>},
    {material::UseLightPoint, &ShaderSpecs::PointLightsMax, IsLightOf<light::Point>},
    {material::UseLightSpot, &ShaderSpecs::SpotLightsMax, IsLightOf<light::Spot>},
}};

}  // namespace renderer
