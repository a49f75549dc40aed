// The lit standard material: a Material plus the uniform "Material", which
// the shaders read as six vec3 (ambient, diffuse, specular, emissive,
// (shininess, opacity, point size), (point rotation, -, -)).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "gls/uniform.h"
#include "material/material.h"
#include "math32/color.h"

namespace material {

// The "Material" block exactly as uploaded: six whole vec3.
struct StandardRecord {
  math32::Color ambient;
  math32::Color diffuse;
  math32::Color specular;
  math32::Color emissive;
  float shininess = 0;
  float opacity = 0;
  float psize = 0;      // point size
  float protationZ = 0;  // point rotation about Z
  float unused[2] = {};  // fills the last vec3; no shader reads it
};
static_assert(offsetof(StandardRecord, diffuse) == 3 * sizeof(float) &&
                  offsetof(StandardRecord, specular) == 6 * sizeof(float) &&
                  offsetof(StandardRecord, emissive) == 9 * sizeof(float) &&
                  offsetof(StandardRecord, shininess) == 12 * sizeof(float) &&
                  offsetof(StandardRecord, opacity) == 13 * sizeof(float) &&
                  offsetof(StandardRecord, psize) == 14 * sizeof(float) &&
                  offsetof(StandardRecord, protationZ) == 15 * sizeof(float) &&
                  sizeof(StandardRecord) == 18 * sizeof(float),
              "six vec3 without padding, in the shaders' order");

class Standard : public Material {
 public:
  // Ambient and diffuse `color`, specular (0.5, 0.5, 0.5), no emission,
  // shininess 30, opaque.
  Standard(std::string shader, const math32::Color& color);

  void SetOpacity(float opacity) { udata_.opacity = opacity; }
  float Opacity() const { return udata_.opacity; }
  // Ambient and diffuse.
  void SetColor(const math32::Color& color);
  void SetSpecularColor(const math32::Color& color) { udata_.specular = color; }
  void SetEmissiveColor(const math32::Color& color) { udata_.emissive = color; }
  void SetShininess(float shininess) { udata_.shininess = shininess; }

  // The base's state, then the "Material" block.
  void RenderSetup(gls::GLS& gs) override;

 private:
  gls::Uniform uni_;
  StandardRecord udata_;
};

// A Standard material of the program "standard".
std::shared_ptr<Standard> NewStandard(const math32::Color& color);

}  // namespace material
