// Lights: scene nodes that, when a draw is set up, write their parameters
// into one element of a uniform array of the "lights" shader chunk, with
// positions and directions in view space. The renderer files each light by
// its kind and passes its index among the lights of that kind.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/node.h"
#include "gls/gls.h"
#include "gls/uniform.h"
#include "math32/color.h"
#include "math32/vector3.h"

namespace logger {
class Logger;
}

namespace light {

// The module's logger "BRASK/LIGHT".
logger::Logger& Log();

class ILight {
 public:
  virtual ~ILight() = default;
  // One uniform upload for light `idx` of its kind, in the view space of `rinfo`.
  virtual void RenderSetup(gls::GLS& gs, const core::RenderInfo& rinfo, int32_t idx) = 0;
};

// What every kind has: a colour, its multiplier and the uniform array. Its
// Render does nothing.
class Light : public core::Node, public ILight {
 public:
  float Intensity() const { return intensity_; }

 protected:
  Light(const char* uniform, const math32::Color& color, float intensity);

  // The node's world position in view space, as a point (w 1) or as the
  // direction from the origin toward it (w 0).
  math32::Vector3 viewPosition(const core::RenderInfo& rinfo, float w);

  math32::Color color_;
  float intensity_;
  gls::Uniform uni_;
};

// A point (w 1) or a direction (w 0) from world into view space.
math32::Vector3 ToView(const math32::Vector3& v, float w, const core::RenderInfo& rinfo);

static_assert(offsetof(math32::Vector3, Y) == sizeof(float) && offsetof(math32::Vector3, Z) == 2 * sizeof(float) &&
                  sizeof(math32::Vector3) == 3 * sizeof(float),
              "a vector is one vec3");

// Lights whose record goes up as one array of vec3s, the premultiplied colour
// first: element k of light i is array element n·i + k for n vec3s a light.
// Each record's header checks its fields' offsets against the shaders' layout.
template <typename Record>
class RecordLight : public Light {
 public:
  void SetColor(const math32::Color& color) {
    color_ = color;
    refreshColor();
  }
  void SetIntensity(float intensity) {
    intensity_ = intensity;
    refreshColor();
  }

 protected:
  static_assert(sizeof(Record) % sizeof(math32::Vector3) == 0, "a record is whole vec3s, without padding");
  static constexpr int32_t kVec3s = sizeof(Record) / sizeof(math32::Vector3);
  using Floats = std::array<float, 3 * kVec3s>;

  RecordLight(const char* uniform, const math32::Color& color, float intensity) : Light(uniform, color, intensity) {
    refreshColor();
  }

  void upload(gls::GLS& gs, int32_t idx) {
    const auto floats = std::bit_cast<Floats>(udata_);
    gs.Uniform3fv(uni_.LocationIdx(gs, kVec3s * idx), kVec3s, floats.data());
  }

  Record udata_{};

 private:
  void refreshColor() {
    udata_.color = color_;
    udata_.color.MultiplyScalar(intensity_);
  }
};

}  // namespace light
