// 2D textures: an RGBA image that goes to the GPU the first time a material
// binds it, and again whenever its pixels or parameters change. Each texture
// also owns the uniforms through which the shaders find it: the sampler
// "MatTexture" and the info array "MatTexinfo" (offset, repeat, flags).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "embed/store.h"
#include "gls/gls.h"
#include "gls/uniform.h"
#include "image/rgba.h"
#include "texture/decoding.h"
#include "util/result.h"

namespace logger {
class Logger;
}

namespace texture {

// The module's logger "BRASK/TEX".
logger::Logger& Log();

// The block uploaded as three vec2: offset, repeat, (flipY, visible); the
// flags are read as booleans (non-zero = true).
struct TexInfo {
  float offsetX = 0;
  float offsetY = 0;
  float repeatX = 1;
  float repeatY = 1;
  float flipY = 1;
  float visible = 1;
};
static_assert(offsetof(TexInfo, offsetY) == 1 * sizeof(float) && offsetof(TexInfo, repeatX) == 2 * sizeof(float) &&
                  offsetof(TexInfo, repeatY) == 3 * sizeof(float) && offsetof(TexInfo, flipY) == 4 * sizeof(float) &&
                  offsetof(TexInfo, visible) == 5 * sizeof(float) && sizeof(TexInfo) == 6 * sizeof(float),
              "uploaded as three vec2, in the shaders' order");

// Shared by every material that draws it: the reference count is the number
// of std::shared_ptr owners, and Incref hands out one more. The GL name is
// kept for the life of the process, like the GL state object it came from.
class Texture2D : public std::enable_shared_from_this<Texture2D> {
  struct Private {};

 public:
  // Only the New functions below make textures, so Incref always has an owner to share.
  explicit Texture2D(Private);
  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;

  // The pixels are uploaded, whole and at their size, at the next set-up;
  // the texture holds the image until then, so the caller may drop it, and
  // releases it once uploaded if no one else holds it; changes made to it
  // before then go up too.
  // Filters, wraps and the info block are kept. A null image aborts the program.
  void SetFromRGBA(std::shared_ptr<const image::RGBA> rgba);
  // One more owner of this texture.
  std::shared_ptr<Texture2D> Incref() { return shared_from_this(); }

  void SetOffset(float x, float y);
  void SetRepeat(float x, float y);
  void SetFlipY(bool flip) { info_.flipY = flip ? 1 : 0; }
  void SetVisible(bool visible) { info_.visible = visible ? 1 : 0; }
  // The wrap modes reach GL at the next set-up.
  void SetWrapS(GLenum mode);
  void SetWrapT(GLenum mode);
  bool Visible() const { return info_.visible != 0; }
  const TexInfo& Info() const { return info_; }
  // The name of the sampler uniform, "MatTexture".
  const std::string& SamplerName() const { return uniUnit_.Name(); }

  // Binds the texture to unit `slotIdx` (creating and uploading it first
  // when needed) and points element `uniIdx` of the sampler and of the info
  // array at it. A program must be current.
  void RenderSetup(gls::GLS& gs, int32_t slotIdx, int32_t uniIdx);

 private:
  friend std::shared_ptr<Texture2D> NewTexture2DFromRGBA(std::shared_ptr<const image::RGBA> rgba);

  void create(gls::GLS& gs);
  void upload(gls::GLS& gs);
  void sendParams(gls::GLS& gs);

  gls::GLS* gs_ = nullptr;  // the state object of the first set-up; null until then
  GLuint texname_ = 0;
  GLenum wrapS_;
  GLenum wrapT_;
  std::shared_ptr<const image::RGBA> rgba_;
  bool updateData_ = false;
  bool updateParams_ = true;
  gls::Uniform uniUnit_;
  gls::Uniform uniInfo_;
  TexInfo info_;
};

// A texture showing `rgba` (see SetFromRGBA).
std::shared_ptr<Texture2D> NewTexture2DFromRGBA(std::shared_ptr<const image::RGBA> rgba);

// A texture of the decoded file; DecodeEmbedImage's error and no texture when that fails.
util::Result<std::shared_ptr<Texture2D>> NewTexture2DFromEmbedImage(std::string_view name, const embed::Store& store);

}  // namespace texture
