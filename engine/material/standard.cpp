/*
 * Standard keeps the lit parameters in one record, which the constructor fills with defaults and
 * the setters change; RenderSetup applies the base material's state first, then uploads the whole
 * record as six vec3.
 */
#include "material/standard.h"

#include <array>
#include <bit>
#include <utility>

namespace material {

Standard::Standard(std::string shader, const math32::Color& color) : Material(std::move(shader)) {
  uni_.Init("Material");
  SetColor(color);
  SetSpecularColor({0.5f, 0.5f, 0.5f});
  SetEmissiveColor({0, 0, 0});
  SetShininess(30);
  SetOpacity(1);
}

void Standard::SetColor(const math32::Color& color) {
  udata_.ambient = color;
  udata_.diffuse = color;
}

void Standard::RenderSetup(gls::GLS& gs) {
  Material::RenderSetup(gs);
  // The bit_cast is allowed because the header asserts the record is 18 floats with no padding.
  const auto block = std::bit_cast<std::array<float, 18>>(udata_);
  gs.Uniform3fv(uni_.Location(gs), 6, block.data());
}

std::shared_ptr<Standard> NewStandard(const math32::Color& color) {
  return std::make_shared<Standard>("standard", color);
}

}  // namespace material
