// The demo's five shader materials: Standard materials of the demo's own
// programs, each with a few float values that the per-frame logic sets
// directly and that RenderSetup uploads as the uniforms of the same names.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gls/gls.h"
#include "gls/uniform.h"
#include "material/standard.h"
#include "math32/color.h"
#include "math32/vector2.h"

namespace demo {

// A Standard material that uploads its bound values after the Standard set-up.
// The bindings point into the object itself, so it is neither copied nor moved.
class UniformMaterial : public material::Standard {
 public:
  UniformMaterial(std::string shader, const math32::Color& color) : Standard(std::move(shader), color) {}
  UniformMaterial(const UniformMaterial&) = delete;
  UniformMaterial& operator=(const UniformMaterial&) = delete;

  // The Standard state, then one upload per binding in binding order.
  void RenderSetup(gls::GLS& gs) override;

 protected:
  // `value` is a field of this material holding `components` floats (1 or 2),
  // so it lives exactly as long as its binding.
  void Bind(const std::string& uniform, const float* value, int components);

 private:
  struct Binding {
    gls::Uniform uniform;
    const float* value;
    int components;
  };
  std::vector<Binding> bindings_;
};

class ScrollMaterial : public UniformMaterial {
 public:
  explicit ScrollMaterial(const math32::Color& color);
};

class BloomMaterial : public UniformMaterial {
 public:
  explicit BloomMaterial(const math32::Color& color);
  float fTime = 0;  // seconds; the blur breathes with it
};

class WarpMaterial : public UniformMaterial {
 public:
  explicit WarpMaterial(const math32::Color& color);
  float fTime = 0;  // seconds since the warp began
  float fFade = 1;  // brightness of the whole warp, 0..1
};

class NimbraMaterial : public UniformMaterial {
 public:
  explicit NimbraMaterial(const math32::Color& color);
  float fTime = 0;       // seconds since the demo started
  float fScene = 0;      // the current scene number
  float fSceneTime = 0;  // seconds since the current scene began
};

class HeartBeatMaterial : public UniformMaterial {
 public:
  explicit HeartBeatMaterial(const math32::Color& color);
  float fTime = 0;                  // seconds; below 0.001 the plain texture shows
  float fHue = 0.3f;                // below 0.34 a red glow, above 0.9 a white one
  float fSpeed = 8;                 // multiplies the time
  float fSize = 1;                  // scales the glow
  math32::Vector2 fCenter{0.5f, 0};  // the glow's centre in the mesh's own x, y
};

std::shared_ptr<ScrollMaterial> NewScrollMaterial(const math32::Color& color);
std::shared_ptr<BloomMaterial> NewBloomMaterial(const math32::Color& color);
std::shared_ptr<WarpMaterial> NewWarpMaterial(const math32::Color& color);
std::shared_ptr<NimbraMaterial> NewNimbraMaterial(const math32::Color& color);
std::shared_ptr<HeartBeatMaterial> NewHeartBeatMaterial(const math32::Color& color);

}  // namespace demo
