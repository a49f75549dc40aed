/*
 * Puts GL into a material's state before a draw. RenderSetup walks fixed steps through the GLS
 * state object. It sets culling and front face from the side, the depth and polygon settings, and
 * blending from a preset table or the Custom values. It then binds each texture to the unit of its
 * list position. The side and preset choices live in constant tables indexed by the enum values.
 */
#include "material/material.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "util/logger/logger.h"
#include "util/panic.h"

namespace material {

namespace {

// A row of kSides, indexed by Side's value: whether GL_CULL_FACE is on and which winding counts as
// front.
struct SideState {
  bool cull;
  GLenum frontFace;
};

// Back-side materials keep culling the back faces but swap which winding is
// the front, so the geometric front faces vanish and the inside shows.
constexpr SideState kSides[] = {
    {true, GL_CCW},   // Front
    {true, GL_CW},    // Back
    {false, GL_CCW},  // Double
};

// The glBlendFunc source and destination factors of one preset, indexed by the Blending value
// minus Normal.
struct BlendFactors {
  GLenum src;
  GLenum dst;
};

// Normal to Multiply, all with the equation FUNC_ADD.
constexpr BlendFactors kBlendFactors[] = {
    {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},  // Normal
    {GL_SRC_ALPHA, GL_ONE},                  // Additive
    {GL_ZERO, GL_ONE_MINUS_SRC_COLOR},       // Subtractive
    {GL_ZERO, GL_SRC_COLOR},                 // Multiply
};

void SetCapability(gls::GLS& gs, GLenum cap, bool on) {
  if (on) {
    gs.Enable(cap);
  } else {
    gs.Disable(cap);
  }
}

}  // namespace

logger::Logger& Log() {
  static logger::Logger* const log = logger::Logger::New("MATERIAL", &logger::Root());
  return *log;
}

Material::Material(std::string shader) : shader_(std::move(shader)) {}

void Material::SetBlendEquations(GLenum rgb, GLenum alpha) {
  blendRGB_ = rgb;
  blendAlpha_ = alpha;
}

void Material::SetBlendFactors(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha) {
  blendSrcRGB_ = srcRGB;
  blendDstRGB_ = dstRGB;
  blendSrcAlpha_ = srcAlpha;
  blendDstAlpha_ = dstAlpha;
}

void Material::SetPolygonOffset(float factor, float units) {
  polyOffsetFactor_ = factor;
  polyOffsetUnits_ = units;
}

void Material::AddTexture(std::shared_ptr<texture::Texture2D> tex) {
  if (!tex) util::Panic("Material.AddTexture: the texture is null");
  textures_.push_back(std::move(tex));
}

void Material::RenderSetup(gls::GLS& gs) {
  setupSide(gs);
  SetCapability(gs, GL_DEPTH_TEST, depthTest_);
  gs.DepthMask(depthMask_);
  gs.DepthFunc(depthFunc_);
  gs.PolygonMode(GL_FRONT_AND_BACK, wireframe_ ? GL_LINE : GL_FILL);
  gs.PolygonOffset(polyOffsetFactor_, polyOffsetUnits_);
  gs.LineWidth(lineWidth_);
  setupBlending(gs);
  setupTextures(gs);
}

void Material::setupSide(gls::GLS& gs) const {
  const auto i = static_cast<size_t>(side_);
  // Values past Double have no row, so culling and front face keep whatever the previous draw
  // left.
  if (i >= std::size(kSides)) return;
  SetCapability(gs, GL_CULL_FACE, kSides[i].cull);
  gs.FrontFace(kSides[i].frontFace);
}

void Material::setupBlending(gls::GLS& gs) const {
  switch (blending_) {
    case Blending::None:
      gs.Disable(GL_BLEND);
      return;
    case Blending::Normal:
    case Blending::Additive:
    case Blending::Subtractive:
    case Blending::Multiply: {
      // Presets start at Normal = 1, so Additive (2) takes row 1: source alpha and one.
      const BlendFactors& f = kBlendFactors[static_cast<size_t>(blending_) - static_cast<size_t>(Blending::Normal)];
      gs.Enable(GL_BLEND);
      gs.BlendEquation(GL_FUNC_ADD);
      gs.BlendFunc(f.src, f.dst);
      return;
    }
    case Blending::Custom:
      gs.BlendEquationSeparate(blendRGB_, blendAlpha_);
      gs.BlendFuncSeparate(blendSrcRGB_, blendDstRGB_, blendSrcAlpha_, blendDstAlpha_);
      return;
  }
  // Reached only when blending_ holds none of the named values, since every case returns.
  util::Panic("Invalid blending");
}

// Each texture takes the unit of its list position and the next element of
// its sampler's uniform array.
void Material::setupTextures(gls::GLS& gs) {
  // Pairs each sampler name with the next free element of its uniform array; the list is rebuilt
  // at each setup.
  std::vector<std::pair<std::string_view, int32_t>> nextElement;
  for (size_t i = 0; i < textures_.size(); ++i) {
    texture::Texture2D& tex = *textures_[i];
    auto it = std::find_if(nextElement.begin(), nextElement.end(),
                           [&](const auto& e) { return e.first == tex.SamplerName(); });
    if (it == nextElement.end()) it = nextElement.insert(nextElement.end(), {tex.SamplerName(), 0});
    // The post-increment hands out the current element and reserves the next, so samplers A, B, A
    // get units 0, 1, 2 and elements 0, 0, 1.
    tex.RenderSetup(gs, static_cast<int32_t>(i), it->second++);
  }
}

}  // namespace material
