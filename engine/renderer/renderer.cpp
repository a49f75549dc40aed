#include "renderer/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <tuple>

#include "material/material.h"
#include "math32/box3.h"
#include "math32/matrix4.h"
#include "math32/vector3.h"
#include "renderer/lightkinds.h"
#include "util/panic.h"

namespace renderer {
namespace {

// Each later panel lies this much nearer in clip space.
constexpr float kPanelStep = 0.00001f;

}  // namespace

Renderer::Renderer(gls::GLS& gs) : gs_(gs) {
  Init(gs);
  resetFrame();
}

std::unique_ptr<Renderer> NewRenderer(gls::GLS& gs) { return std::make_unique<Renderer>(gs); }

util::Status Renderer::Render(core::INode& scene, camera::ICamera& cam) {
  // Also when a unit fails: with depth writes off the next clear would keep
  // the old depth.
  struct DepthMaskOn {
    gls::GLS& gs;
    ~DepthMaskOn() { gs.DepthMask(true); }
  } depthMaskOn{gs_};

  scene.UpdateMatrixWorld();
  cam.ViewMatrix(rinfo_.ViewMatrix);
  cam.ProjMatrix(rinfo_.ProjMatrix);
  resetFrame();

  math32::Matrix4 projView;
  projView.MultiplyMatrices(rinfo_.ProjMatrix, rinfo_.ViewMatrix);
  classifyAndCull(scene, math32::NewFrustumFromMatrix(projView), 0);
  static_assert(std::tuple_size_v<decltype(lights_)> == kLightKinds.size(), "one list per light kind");
  for (std::size_t k = 0; k < lights_.size(); ++k) {
    specs_.*kLightKinds[k].max = static_cast<int64_t>(lights_[k].size());
  }

  listUnits();
  if (sortObjects_) sortUnits();
  std::sort(zLayerKeys_.begin(), zLayerKeys_.end());
  listPanelUnits();

  if (auto drawn = drawUnits(); !drawn.ok()) return drawn;
  for (core::INode* other : others_) other->Render(gs_);
  return {};
}

void Renderer::resetFrame() {
  stats_ = {};
  for (auto& list : lights_) list.clear();
  others_.clear();
  graphics_.clear();
  grmatsOpaque_.clear();
  grmatsTransp_.clear();
  panelUnits_.clear();
  zLayers_.clear();
  zLayers_[0];
  zLayerKeys_.assign({0});
}

// Tested as panel, graphic, light, other, in that order: a panel also offers
// the graphic's operations.
void Renderer::classifyAndCull(core::INode& node, const math32::Frustum& frustum, int64_t layer) {
  if (!node.Visible()) return;
  if (auto* panel = dynamic_cast<gui::IPanel*>(&node)) {
    layer += panel->ZLayerDelta();
    if (panel->Renderable()) listPanel(*panel, layer);
  } else if (auto* igraphic = dynamic_cast<graphic::IGraphic*>(&node)) {
    // One that is not renderable is listed nowhere.
    if (igraphic->Renderable()) listGraphic(*igraphic, frustum);
  } else if (auto* ilight = dynamic_cast<light::ILight*>(&node)) {
    listLight(*ilight);
  } else {
    others_.push_back(&node);
    ++stats_.Others;
  }
  for (const auto& child : node.Children()) classifyAndCull(*child, frustum, layer);
}

void Renderer::listPanel(gui::IPanel& panel, int64_t layer) {
  auto [entry, added] = zLayers_.try_emplace(layer);
  if (added) zLayerKeys_.push_back(layer);
  entry->second.push_back(&panel);
  ++stats_.Panels;
}

void Renderer::listGraphic(graphic::IGraphic& igraphic, const math32::Frustum& frustum) {
  graphic::Graphic& g = igraphic.GetGraphic();
  if (igraphic.Cullable()) {
    math32::Box3 box = igraphic.GetGeometry().BoundingBox();
    box.ApplyMatrix4(g.MatrixWorld());
    if (!frustum.IntersectsBox(box)) return;
  }
  graphics_.push_back(&g);
}

void Renderer::listLight(light::ILight& ilight) {
  for (std::size_t k = 0; k < lights_.size(); ++k) {
    if (kLightKinds[k].is(ilight)) {
      lights_[k].push_back(&ilight);
      return;
    }
  }
  util::Panic("Invalid light type");
}

// The sort key is the graphic's local position through its model-view
// matrix, which already holds that translation: two graphics at one spot
// under different parents still get distinct keys.
void Renderer::listUnits() {
  for (graphic::Graphic* g : graphics_) {
    g->CalculateMatrices(gs_, rinfo_);
    math32::Vector3 key = g->Position();
    key.ApplyMatrix4(g->ModelViewMatrix());
    for (const graphic::GraphicMaterial& unit : g->Materials()) {
      ++stats_.GraphicMats;
      auto& list = unit.IMaterial().GetMaterial().Transparent() ? grmatsTransp_ : grmatsOpaque_;
      list.push_back({&unit, g->RenderOrder(), key.Z});
    }
  }
}

void Renderer::sortUnits() {
  // NaN goes after every number and beside every NaN: std::sort needs a
  // strict weak order, and a plain < on NaN is none.
  const auto before = [](const DrawUnit& a, const DrawUnit& b) {
    if (a.renderOrder != b.renderOrder) return a.renderOrder < b.renderOrder;
    if (std::isnan(a.z)) return false;
    return std::isnan(b.z) || a.z < b.z;
  };
  std::sort(grmatsOpaque_.begin(), grmatsOpaque_.end(), before);
  std::sort(grmatsTransp_.begin(), grmatsTransp_.end(), before);
}

// The first panel lies deepest; each later one (by layer, then as met) a
// step nearer. A panel's unit is a copy of its graphic's first; a panel
// without units keeps its depth and draws nothing.
void Renderer::listPanelUnits() {
  float z = static_cast<float>(stats_.Panels) * kPanelStep - 1.0f;
  for (int64_t layer : zLayerKeys_) {
    for (gui::IPanel* panel : zLayers_[layer]) {
      panel->SetPositionZ(z);
      z -= kPanelStep;
      const auto& units = panel->GetGraphic().Materials();
      if (units.empty()) continue;
      const graphic::GraphicMaterial& unit = panelUnits_.emplace_back(units.front());
      auto& list = unit.IMaterial().GetMaterial().Transparent() ? grmatsTransp_ : grmatsOpaque_;
      list.push_back({&unit, 0, 0});
    }
  }
}

// Opaque units from the end of their list (front to back, panels first),
// then transparent ones from the start (back to front, panels last).
util::Status Renderer::drawUnits() {
  for (auto it = grmatsOpaque_.rbegin(); it != grmatsOpaque_.rend(); ++it) {
    if (auto drawn = renderGraphicMaterial(*it->unit); !drawn.ok()) return drawn;
  }
  for (const DrawUnit& d : grmatsTransp_) {
    if (auto drawn = renderGraphicMaterial(*d.unit); !drawn.ok()) return drawn;
  }
  return {};
}

util::Status Renderer::renderGraphicMaterial(const graphic::GraphicMaterial& unit) {
  const material::Material& mat = unit.IMaterial().GetMaterial();
  graphic::IGraphic& igraphic = unit.IGraphic();
  const graphic::Graphic& g = igraphic.GetGraphic();

  gls::ShaderDefines defines = mat.ShaderDefines;
  defines.Add(igraphic.GetGeometry().ShaderDefines);
  defines.Add(g.ShaderDefines);
  specs_.Defines = std::move(defines);
  specs_.Name = mat.Shader();
  specs_.ShaderUnique = mat.ShaderUnique();
  specs_.UseLights = mat.UseLights();
  specs_.MatTexturesMax = mat.TextureCount();
  if (auto changed = SetProgram(specs_); !changed.ok()) return changed.error();

  for (std::size_t k = 0; k < lights_.size(); ++k) {
    if ((specs_.UseLights & kLightKinds[k].bit) == 0) continue;
    const auto& list = lights_[k];
    for (std::size_t i = 0; i < list.size(); ++i) {
      list[i]->RenderSetup(gs_, rinfo_, static_cast<int32_t>(i));
      ++stats_.Lights;
    }
  }
  unit.Render(gs_, rinfo_);
  return {};
}

}  // namespace renderer
