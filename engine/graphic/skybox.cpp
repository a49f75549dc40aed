/*
 * Builds a skybox: a segmented unit cube with one back-sided, unlit, textured unit per face, drawn
 * late and never culled. RenderSetup uploads the model-view and MVP matrices with the translation
 * removed, so the box stays centred on the camera wherever the camera or the box stands.
 * NewEmbedSkybox loads the six face images in cube-group order and stops at the first that fails.
 */
#include "graphic/skybox.h"

#include <array>
#include <string>

#include "geometry/box.h"
#include "material/standard.h"
#include "math32/color.h"
#include "texture/texture2d.h"

namespace graphic {
namespace {

constexpr int64_t kSkyboxRenderOrder = 100;

std::shared_ptr<material::Standard> NewFaceMaterial(std::shared_ptr<texture::Texture2D> tex) {
  auto mat = material::NewStandard(*math32::NewColor("white"));
  mat->AddTexture(std::move(tex));
  // Seen from inside the cube, the faces show their back sides.
  mat->SetSide(material::Side::Back);
  mat->SetUseLights(material::UseLightNone);
  // Depth writes are turned off for each face.
  mat->SetDepthMask(false);
  return mat;
}

}  // namespace

Skybox::Skybox() : Graphic(geometry::NewSegmentedCube(1, 1), GL_TRIANGLES) {
  SetCullable(false);
  uniMVm_.Init("ModelViewMatrix");
  uniMVPm_.Init("MVP");
  uniNm_.Init("NormalMatrix");
  SetRenderOrder(kSkyboxRenderOrder);
}

// Zeroes elements 12 to 14, the translation in the stored order; rotation, scale and element 15
// are kept.
math32::Matrix4 SkyboxModelView(math32::Matrix4 mv) {
  mv[12] = 0;
  mv[13] = 0;
  mv[14] = 0;
  return mv;
}

void Skybox::RenderSetup(gls::GLS& gs, const core::RenderInfo& rinfo) {
  const math32::Matrix4 mv = SkyboxModelView(ModelViewMatrix());
  math32::Matrix4 mvp;
  // The MVP is rebuilt from the projection and the stripped model-view, since the stored one still
  // holds the translation.
  mvp.MultiplyMatrices(rinfo.ProjMatrix, mv);
  UploadMatrix4(gs, uniMVm_, mv);
  UploadMatrix4(gs, uniMVPm_, mvp);
  UploadNormalMatrix(gs, uniNm_, mv);
}

util::Result<std::shared_ptr<Skybox>> NewEmbedSkybox(const embed::Store& store, std::string_view prefix,
                                                     std::string_view extension, std::string_view px,
                                                     std::string_view nx, std::string_view py, std::string_view ny,
                                                     std::string_view pz, std::string_view nz) {
  auto sky = std::make_shared<Skybox>();
  // Face i is drawn by the cube's group i.
  const std::array<std::string_view, 6> faces = {px, nx, py, ny, pz, nz};
  for (std::size_t i = 0; i < faces.size(); ++i) {
    // For example, "data/skybox/dark-s_" + "px" + "." + "jpg" gives "data/skybox/dark-s_px.jpg".
    const std::string name = std::string(prefix).append(faces[i]).append(".").append(extension);
    auto tex = texture::NewTexture2DFromEmbedImage(name, store);
    // The first failing face's error is returned as it is, and the partly built skybox is dropped.
    if (!tex.ok()) return tex.error();
    sky->AddGroupMaterial(*sky, NewFaceMaterial(std::move(tex).value()), static_cast<int64_t>(i));
  }
  return sky;
}

}  // namespace graphic
