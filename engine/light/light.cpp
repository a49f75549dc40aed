/*
 * Base light plumbing: names the uniform array at construction and maps world positions into view
 * space for the kinds of light that have records.
 */
#include "light/light.h"

#include "math32/vector4.h"
#include "util/logger/logger.h"

namespace light {

logger::Logger& Log() {
  static logger::Logger* const log = logger::Logger::New("LIGHT", &logger::Root());
  return *log;
}

Light::Light(const char* uniform, const math32::Color& color, float intensity) : color_(color), intensity_(intensity) {
  uni_.Init(uniform);
}

math32::Vector3 Light::viewPosition(const core::RenderInfo& rinfo, float w) {
  math32::Vector3 position;
  WorldPosition(position);
  return ToView(position, w, rinfo);
}

math32::Vector3 ToView(const math32::Vector3& v, float w, const core::RenderInfo& rinfo) {
  math32::Vector4 h;
  h.SetVector3(v, w);
  // With w 0 the view matrix's translation adds nothing, so only its rotation acts.
  h.ApplyMatrix4(rinfo.ViewMatrix);
  return {h.X, h.Y, h.Z};
}

}  // namespace light
