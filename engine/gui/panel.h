// GUI panels: 2D rectangles placed in window pixels, with margin, border
// and padding widths and a content area, drawn by the built-in "panel"
// program in a z-layer of the renderer instead of the 3D scene.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "core/node.h"
#include "gls/uniform.h"
#include "graphic/graphic.h"
#include "material/material.h"
#include "math32/color.h"
#include "math32/matrix4.h"
#include "math32/vector3.h"
#include "math32/vector4.h"

namespace gui {

class IPanel;
class Panel;

// Widths in pixels of the four sides of a margin, border or padding.
struct RectBounds {
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
  float Left = 0;
};

struct Rect {
  float X = 0;
  float Y = 0;
  float Width = 0;
  float Height = 0;
};

// Arranges a panel's children.
class ILayout {
 public:
  virtual ~ILayout() = default;
  virtual void Recalc(IPanel& panel) = 0;
};

// The graphic operations (Renderable, GetGraphic, ...) come from IGraphic
// and the node operations (Children, Parent, Dispatch, ...) from GetINode().
// The renderer tests a node for IPanel before IGraphic, so a panel is never
// drawn as an ordinary graphic.
class IPanel : public virtual graphic::IGraphic {
 public:
  // Added to the z-layer of the enclosing panels; the scene is layer 0.
  virtual int64_t ZLayerDelta() const = 0;
  // The depth in clip space the renderer gives the panel every frame.
  virtual void SetPositionZ(float z) = 0;

  // Only enabled panels take part in input routing.
  virtual bool Enabled() const = 0;
  virtual Panel& GetPanel() = 0;
  virtual float Height() const = 0;
  // Whether window point (x, y) lies inside the margins.
  virtual bool InsideBorders(float x, float y) const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void SetLayout(std::shared_ptr<ILayout> layout) = 0;
  // Pixels relative to the parent panel (its content area when bounded).
  virtual void SetPosition(float x, float y) = 0;
  virtual void SetPositionX(float x) = 0;
  virtual void SetPositionY(float y) = 0;
  virtual void SetZLayerDelta(int64_t delta) = 0;
  virtual float Width() const = 0;
};

// The "Panel" uniform: 8 vec4 telling the fragment shader where to discard
// and where border, padding and content lie (x, y, width, height as
// fractions of the panel) and in which colours.
struct PanelBlock {
  math32::Vector4 bounds{0, 0, 1, 1};  // visible part: xmin, ymin, xmax, ymax
  math32::Vector4 borders;
  math32::Vector4 paddings;
  math32::Vector4 content;
  math32::Color4 bordersColor;
  math32::Color4 paddingsColor;
  math32::Color4 contentColor;
  float textureValid = 0;
  float dummy[3] = {0, 0, 0};
};
static_assert(sizeof(PanelBlock) == 32 * sizeof(float));

class Panel : public core::Node, public IPanel {
 public:
  // A width × height rectangle at (0, 0), bounded and enabled, drawn as a
  // unit quad with a "panel" material.
  Panel(float width, float height);

  // IGraphic: those of the panel's graphic, whose one draw unit the panel owns.
  bool Cullable() const override { return graphic_->Cullable(); }
  geometry::Geometry& GetGeometry() override { return graphic_->GetGeometry(); }
  graphic::Graphic& GetGraphic() override { return *graphic_; }
  core::INode& GetINode() override { return *this; }
  geometry::IGeometry& IGeometry() override { return graphic_->IGeometry(); }
  // Uploads "ModelMatrix" and "Panel"; the camera is not used.
  void RenderSetup(gls::GLS& gs, const core::RenderInfo& rinfo) override;
  bool Renderable() const override { return graphic_->Renderable(); }
  void SetCullable(bool cullable) override { graphic_->SetCullable(cullable); }
  void SetRenderable(bool renderable) override { graphic_->SetRenderable(renderable); }

  // IPanel
  int64_t ZLayerDelta() const override { return zLayerDelta_; }
  void SetPositionZ(float z) override { Node::SetPositionZ(z); }
  bool Enabled() const override { return enabled_; }
  Panel& GetPanel() override { return *this; }
  float Height() const override { return height_; }
  bool InsideBorders(float x, float y) const override;
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  void SetLayout(std::shared_ptr<ILayout> layout) override { layout_ = std::move(layout); }
  void SetPosition(float x, float y) override { Node::SetPosition(x, y, Node::Position().Z); }
  void SetPositionX(float x) override { Node::SetPositionX(x); }
  void SetPositionY(float y) override { Node::SetPositionY(y); }
  void SetZLayerDelta(int64_t delta) override { zLayerDelta_ = delta; }
  float Width() const override { return width_; }

  // Places the panel from its parent panel, then updates the children.
  // The node's own matrices are not used: pospix places the panel.
  void UpdateMatrixWorld() override;

  // The model matrix mapping the unit quad (x 0..1, y 0..-1) onto the
  // panel's pixel rectangle in clip space, at the window's scale and the
  // viewport recorded in `gs`.
  void SetModelMatrix(gls::GLS& gs, math32::Matrix4& m) const;
  void SetModelMatrixFor(std::pair<double, double> scale, float vpWidth, float vpHeight, math32::Matrix4& m) const;

  void SetSize(float width, float height);
  void SetMargins(const RectBounds& b);
  void SetBorders(const RectBounds& b);
  void SetPaddings(const RectBounds& b);
  void SetBordersColor4(const math32::Color4& c) { udata_.bordersColor = c; }
  void SetPaddingsColor4(const math32::Color4& c) { udata_.paddingsColor = c; }
  void SetColor4(const math32::Color4& c) { udata_.contentColor = c; }
  // Whether this panel is placed in and clipped to its parent panel's
  // content area (true) or placed from the parent's outer corner and never
  // clipped (false).
  void SetBounded(bool bounded) { bounded_ = bounded; }

  const RectBounds& Margins() const { return marginSizes_; }
  const RectBounds& Borders() const { return borderSizes_; }
  const RectBounds& Paddings() const { return paddingSizes_; }
  material::Material& GetMaterial() { return *mat_; }
  // Absolute top-left corner in window pixels (Y downwards), as of the last
  // update.
  math32::Vector3 Pospix() const { return pospix_; }
  // The visible (clipped) extent: xmin, ymin, xmax, ymax.
  std::array<float, 4> Extent() const { return {xmin_, ymin_, xmax_, ymax_}; }
  const PanelBlock& Block() const { return udata_; }

 private:
  void updateBounds(const Panel* parent);
  // The border, padding and content rectangles of the block, from the sizes.
  void recalcAreas();

  std::shared_ptr<graphic::Graphic> graphic_;
  std::shared_ptr<material::Material> mat_;
  int64_t zLayerDelta_ = 0;
  bool bounded_ = true;
  bool enabled_ = true;
  std::shared_ptr<ILayout> layout_;
  RectBounds marginSizes_;
  RectBounds borderSizes_;
  RectBounds paddingSizes_;
  math32::Vector3 pospix_{0, 0, 0};
  float width_ = 0;
  float height_ = 0;
  float xmin_ = 0;
  float xmax_ = 0;
  float ymin_ = 0;
  float ymax_ = 0;
  gls::Uniform uniMatrix_;
  gls::Uniform uniPanel_;
  PanelBlock udata_;
};

std::shared_ptr<Panel> NewPanel(float width, float height);

}  // namespace gui
