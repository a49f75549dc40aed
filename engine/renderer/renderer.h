// The scene renderer: draws one scene graph as one camera sees it into the
// current framebuffer. Per frame it sorts the visible nodes into lights,
// frustum-culled graphics, GUI panels by z-layer and other nodes, orders the
// draw units, and draws each with the program its shader manager picks.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "camera/camera.h"
#include "core/node.h"
#include "gls/gls.h"
#include "graphic/graphic.h"
#include "gui/panel.h"
#include "light/light.h"
#include "math32/frustum.h"
#include "renderer/shaman.h"
#include "util/result.h"

namespace renderer {

class Postprocessor;

// Counters of the last frame.
struct Stats {
  int64_t GraphicMats = 0;  // draw units of the listed graphics
  int64_t Lights = 0;       // light set-ups made
  int64_t Panels = 0;       // panels listed
  int64_t Others = 0;       // other nodes listed
};

class Renderer : public Shaman {
 public:
  explicit Renderer(gls::GLS& gs);

  // Draws the scene; the error is the first one met choosing a unit's
  // program, which ends the frame there.
  util::Status Render(core::INode& scene, camera::ICamera& cam);

  bool ObjectSorting() const { return sortObjects_; }
  void SetObjectSorting(bool sort) { sortObjects_ = sort; }
  const renderer::Stats& Stats() const { return stats_; }
  gls::GLS& GLState() const { return gs_; }

  // An off-screen target of width × height and the pass that draws it onto
  // the window with the given sources; failures end the program.
  std::unique_ptr<Postprocessor> CreatePostprocessor(int32_t width, int32_t height, const std::string& vertex,
                                                     const std::string& fragment);

 private:
  // A unit to draw and the keys it is sorted by.
  struct DrawUnit {
    const graphic::GraphicMaterial* unit;
    int64_t renderOrder;
    float z;  // view-space depth of the graphic's own position
  };

  void resetFrame();
  void classifyAndCull(core::INode& node, const math32::Frustum& frustum, int64_t layer);
  void listPanel(gui::IPanel& panel, int64_t layer);
  void listGraphic(graphic::IGraphic& igraphic, const math32::Frustum& frustum);
  void listLight(light::ILight& ilight);
  void listUnits();
  void sortUnits();
  void listPanelUnits();
  util::Status drawUnits();
  util::Status renderGraphicMaterial(const graphic::GraphicMaterial& unit);

  gls::GLS& gs_;
  core::RenderInfo rinfo_;
  ShaderSpecs specs_;
  bool sortObjects_ = true;
  renderer::Stats stats_;
  // The frame's lights by kind: ambient, directional, point, spot.
  std::array<std::vector<light::ILight*>, 4> lights_;
  std::vector<core::INode*> others_;
  std::vector<graphic::Graphic*> graphics_;
  std::vector<DrawUnit> grmatsOpaque_;
  std::vector<DrawUnit> grmatsTransp_;
  std::unordered_map<int64_t, std::vector<gui::IPanel*>> zLayers_;
  std::vector<int64_t> zLayerKeys_;
  // The frame's copies of the panels' units; a deque keeps them in place
  // while the lists point at them.
  std::deque<graphic::GraphicMaterial> panelUnits_;
};

std::unique_ptr<Renderer> NewRenderer(gls::GLS& gs);

}  // namespace renderer
