#include "texture/texture2d.h"

#include <array>
#include <bit>
#include <utility>

#include "util/logger/logger.h"
#include "util/panic.h"

namespace texture {

namespace {

constexpr GLenum kMagFilter = GL_LINEAR;
constexpr GLenum kMinFilter = GL_LINEAR_MIPMAP_LINEAR;

}  // namespace

logger::Logger& Log() {
  static logger::Logger* const log = logger::Logger::New("TEX", &logger::Root());
  return *log;
}

Texture2D::Texture2D(Private) : wrapS_(GL_CLAMP_TO_EDGE), wrapT_(GL_CLAMP_TO_EDGE) {
  uniUnit_.Init("MatTexture");
  uniInfo_.Init("MatTexinfo");
}

void Texture2D::SetFromRGBA(std::shared_ptr<const image::RGBA> rgba) {
  if (!rgba) util::Panic("Texture2D.SetFromRGBA: the image is null");
  rgba_ = std::move(rgba);
  updateData_ = true;
}

void Texture2D::SetOffset(float x, float y) {
  info_.offsetX = x;
  info_.offsetY = y;
}

void Texture2D::SetRepeat(float x, float y) {
  info_.repeatX = x;
  info_.repeatY = y;
}

void Texture2D::SetWrapS(GLenum mode) {
  wrapS_ = mode;
  updateParams_ = true;
}

void Texture2D::SetWrapT(GLenum mode) {
  wrapT_ = mode;
  updateParams_ = true;
}

void Texture2D::RenderSetup(gls::GLS& gs, int32_t slotIdx, int32_t uniIdx) {
  if (gs_ == nullptr) create(gs);
  gs.ActiveTexture(GL_TEXTURE0 + slotIdx);
  gs.BindTexture(GL_TEXTURE_2D, texname_);
  // The parameters go first: told the mipmapping filter before the upload,
  // the driver allocates the whole mip chain at once instead of level 0
  // alone, which the mipmaps would then make it allocate again and copy.
  // The state after the set-up is the same either way.
  if (updateParams_) sendParams(gs);
  if (updateData_) upload(gs);
  // The first texture of a sampler name may sit in a plain (non-array) sampler.
  const GLint unit = uniIdx == 0 ? uniUnit_.Location(gs) : uniUnit_.LocationIdx(gs, uniIdx);
  gs.Uniform1i(unit, slotIdx);
  const auto info = std::bit_cast<std::array<float, 6>>(info_);
  gs.Uniform2fv(uniInfo_.LocationIdx(gs, 3 * uniIdx), 3, info.data());
}

void Texture2D::create(gls::GLS& gs) {
  texname_ = gs.GenTexture();
  gs_ = &gs;
}

void Texture2D::upload(gls::GLS& gs) {
  gs.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba_->Width(), rgba_->Height(), GL_RGBA, GL_UNSIGNED_BYTE,
                rgba_->Pix());
  // GL has its own copy now, and only a new SetFromRGBA uploads again: an
  // image no one else holds is released here, before the mipmaps add to the
  // memory in use. One the caller keeps (a canvas it redraws) stays shared.
  if (rgba_.use_count() == 1) rgba_.reset();
  gs.GenerateMipmap(GL_TEXTURE_2D);
  updateData_ = false;
}

void Texture2D::sendParams(gls::GLS& gs) {
  const struct {
    GLenum pname;
    GLenum value;
  } params[] = {
      {GL_TEXTURE_MAG_FILTER, kMagFilter},
      {GL_TEXTURE_MIN_FILTER, kMinFilter},
      {GL_TEXTURE_WRAP_S, wrapS_},
      {GL_TEXTURE_WRAP_T, wrapT_},
  };
  for (const auto& p : params) gs.TexParameteri(GL_TEXTURE_2D, p.pname, static_cast<GLint>(p.value));
  updateParams_ = false;
}

std::shared_ptr<Texture2D> NewTexture2DFromRGBA(std::shared_ptr<const image::RGBA> rgba) {
  auto tex = std::make_shared<Texture2D>(Texture2D::Private{});
  tex->SetFromRGBA(std::move(rgba));
  return tex;
}

util::Result<std::shared_ptr<Texture2D>> NewTexture2DFromEmbedImage(std::string_view name,
                                                                   const embed::Store& store) {
  auto rgba = DecodeEmbedImage(name, store);
  if (!rgba) return rgba.error();
  return NewTexture2DFromRGBA(std::make_shared<const image::RGBA>(std::move(rgba).value()));
}

}  // namespace texture
