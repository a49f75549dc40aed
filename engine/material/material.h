// How a surface is drawn: the shader program the renderer selects (by name,
// with defines), the lights it takes, culling, depth, polygon, line-width and
// blending state, and the textures bound for the draw.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gls/gls.h"
#include "gls/shaderdefines.h"
#include "texture/texture2d.h"

namespace logger {
class Logger;
}

namespace material {

// The module's logger "BRASK/MATERIAL".
logger::Logger& Log();

// Which faces are drawn. Other values leave culling as it was.
enum class Side : int32_t { Front = 0, Back = 1, Double = 2 };

// Other values abort the draw that meets them.
enum class Blending : int32_t { None = 0, Normal = 1, Additive = 2, Subtractive = 3, Multiply = 4, Custom = 5 };

// Bits of the light mask (`UseLights`): the kinds of light the program takes.
enum : int64_t {
  UseLightNone = 0,
  UseLightAmbient = 1,
  UseLightDirectional = 2,
  UseLightPoint = 4,
  UseLightSpot = 8,
  UseLightAll = 255,
};

class Material;

// What draw units hold. Materials are shared by the units that draw them:
// their reference count is the number of std::shared_ptr owners.
class IMaterial {
 public:
  virtual ~IMaterial() = default;
  virtual void Dispose() = 0;
  virtual Material& GetMaterial() = 0;
  // Puts GL into the material's state for the next draw; a program must be current.
  virtual void RenderSetup(gls::GLS& gs) = 0;
};

class Material : public IMaterial {
 public:
  // Front side, normal blending, all lights, depth test and writes on with
  // LEQUAL, filled polygons of line width 1, no offset, no textures.
  explicit Material(std::string shader);

  // Nothing is released: materials live as long as the scene.
  void Dispose() override {}
  Material& GetMaterial() override { return *this; }
  // Side, depth test, depth mask, depth function, polygon mode and offset,
  // line width, blending, then the textures in list order, each through the
  // state object's caches.
  void RenderSetup(gls::GLS& gs) override;

  void SetShader(std::string name) { shader_ = std::move(name); }
  void SetSide(Side side) { side_ = side; }
  void SetBlending(Blending blending) { blending_ = blending; }
  // Equations and factors of Custom blending; it leaves GL_BLEND as it finds it.
  void SetBlendEquations(GLenum rgb, GLenum alpha);
  void SetBlendFactors(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha);
  void SetUseLights(int64_t mask) { useLights_ = mask; }
  void SetTransparent(bool transparent) { transparent_ = transparent; }
  void SetWireframe(bool wireframe) { wireframe_ = wireframe; }
  void SetLineWidth(float width) { lineWidth_ = width; }
  void SetPolygonOffset(float factor, float units);
  void SetDepthMask(bool on) { depthMask_ = on; }
  void SetDepthTest(bool on) { depthTest_ = on; }
  void SetDepthFunc(GLenum func) { depthFunc_ = func; }
  // The list position is the texture unit. A null texture aborts the program.
  void AddTexture(std::shared_ptr<texture::Texture2D> tex);

  const std::string& Shader() const { return shader_; }
  // Whether any program of the shader's name will do.
  bool ShaderUnique() const { return shaderUnique_; }
  int64_t UseLights() const { return useLights_; }
  bool Transparent() const { return transparent_; }
  int32_t TextureCount() const { return static_cast<int32_t>(textures_.size()); }
  // The texture of unit `unit`, below TextureCount.
  const texture::Texture2D& TextureAt(int32_t unit) const { return *textures_.at(static_cast<size_t>(unit)); }

  // Defines the material adds to its shader program's.
  gls::ShaderDefines ShaderDefines;

 private:
  void setupSide(gls::GLS& gs) const;
  void setupBlending(gls::GLS& gs) const;
  void setupTextures(gls::GLS& gs);

  std::string shader_;
  bool shaderUnique_ = false;
  Side side_ = Side::Front;
  Blending blending_ = Blending::Normal;
  int64_t useLights_ = UseLightAll;
  bool transparent_ = false;
  bool wireframe_ = false;
  float lineWidth_ = 1;
  std::vector<std::shared_ptr<texture::Texture2D>> textures_;
  float polyOffsetFactor_ = 0;
  float polyOffsetUnits_ = 0;
  bool depthMask_ = true;
  bool depthTest_ = true;
  GLenum depthFunc_ = GL_LEQUAL;
  GLenum blendRGB_ = 0;
  GLenum blendAlpha_ = 0;
  GLenum blendSrcRGB_ = 0;
  GLenum blendDstRGB_ = 0;
  GLenum blendSrcAlpha_ = 0;
  GLenum blendDstAlpha_ = 0;
};

}  // namespace material
