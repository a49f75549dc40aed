/*
 * Builds the panel's geometry, placement and shader data. The geometry is a unit quad stretched
 * over the panel by the model matrix. UpdateMatrixWorld works top-down through the panel tree:
 * each panel first takes its absolute pixel corner and clipped extent from its parent panel's,
 * then updates its children, so a parent must be placed before any of its children. RenderSetup
 * then turns those pixels into the clip-space matrix and uploads the "Panel" block, whose area
 * fractions the size setters keep current.
 */
#include "gui/panel.h"

#include <algorithm>

#include "geometry/geometry.h"
#include "gls/vbo.h"
#include "gui/manager.h"
#include "math32/array.h"

namespace gui {

namespace {

// The panel's graphic holds its geometry and draw unit; the unit is the
// panel's own, so the graphic itself never sets anything up.
class panelGraphic : public graphic::Graphic {
 public:
  explicit panelGraphic(std::shared_ptr<geometry::IGeometry> igeom) : Graphic(std::move(igeom), GL_TRIANGLES) {}
  void RenderSetup(gls::GLS&, const core::RenderInfo&) override {}
};

// The unit square x 0..1, y 0..-1 that the model matrix stretches over the
// panel; v runs 1 at the top to 0 at the bottom, which the panel shader flips.
std::shared_ptr<geometry::Geometry> newUnitQuad() {
  math32::ArrayF32 vertices;
  // Five floats per vertex, x y z then u v, in the order of the two attributes added below.
  vertices.Append(0.f, 0.f, 0.f, 0.f, 1.f,    //
                  1.f, 0.f, 0.f, 1.f, 1.f,    //
                  1.f, -1.f, 0.f, 1.f, 0.f,   //
                  0.f, -1.f, 0.f, 0.f, 0.f);  //
  auto vbo = gls::NewVBO(std::move(vertices));
  vbo->AddAttrib(gls::VertexPosition);
  vbo->AddAttrib(gls::VertexTexcoord);
  auto geom = geometry::NewGeometry();
  geom->AddVBO(std::move(vbo));
  math32::ArrayU32 indices;
  // Two triangles that share the diagonal from vertex 0 to vertex 2 and together cover the square.
  indices.Append(0u, 2u, 1u, 0u, 3u, 2u);
  geom->SetIndices(std::move(indices));
  return geom;
}

// Left and top, then right and bottom of a rectangle's inner widths.
float leftOf(const RectBounds& m, const RectBounds& b, const RectBounds& p) { return m.Left + b.Left + p.Left; }
float topOf(const RectBounds& m, const RectBounds& b, const RectBounds& p) { return m.Top + b.Top + p.Top; }
float rightOf(const RectBounds& m, const RectBounds& b, const RectBounds& p) { return b.Right + m.Right + p.Right; }
float bottomOf(const RectBounds& m, const RectBounds& b, const RectBounds& p) { return b.Bottom + m.Bottom + p.Bottom; }

}  // namespace

Panel::Panel(float width, float height)
    : graphic_(std::make_shared<panelGraphic>(newUnitQuad())), mat_(std::make_shared<material::Material>("panel")) {
  graphic_->AddMaterial(*this, mat_, 0, 0);
  uniMatrix_.Init("ModelMatrix");
  uniPanel_.Init("Panel");
  SetSize(width, height);
}

bool Panel::InsideBorders(float x, float y) const {
  // Half-open test on the unclipped rectangle: with pospix.X 10, width 20 and no margins, x 10 is
  // inside and x 30 is not.
  return x >= pospix_.X + marginSizes_.Left && x < pospix_.X + width_ - marginSizes_.Right &&
         y >= pospix_.Y + marginSizes_.Top && y < pospix_.Y + height_ - marginSizes_.Bottom;
}

void Panel::UpdateMatrixWorld() {
  // A parent that is not a panel, or no parent, places this panel from its node position alone.
  auto* parent = dynamic_cast<IPanel*>(Parent());
  updateBounds(parent ? &parent->GetPanel() : nullptr);
  // Children come after this panel's update because their updateBounds reads its pospix and
  // extent.
  for (const auto& child : Children()) child->UpdateMatrixWorld();
}

void Panel::updateBounds(const Panel* parent) {
  const math32::Vector3 p = Node::Position();
  pospix_.X = p.X;
  pospix_.Y = p.Y;
  if (parent) {
    pospix_.X += parent->pospix_.X;
    pospix_.Y += parent->pospix_.Y;
    if (bounded_) {
      // A bounded child starts at the parent's content corner: parent at 100 with left margin 2,
      // border 1 and padding 3, child at 5, gives 111.
      pospix_.X += leftOf(parent->marginSizes_, parent->borderSizes_, parent->paddingSizes_);
      pospix_.Y += topOf(parent->marginSizes_, parent->borderSizes_, parent->paddingSizes_);
    }
  }
  xmin_ = pospix_.X;
  ymin_ = pospix_.Y;
  xmax_ = pospix_.X + width_;
  ymax_ = pospix_.Y + height_;
  // Starts as fully visible; root and unbounded panels return here unclipped.
  udata_.bounds = {0, 0, 1, 1};
  if (!parent || !bounded_) return;

  // The parent's content box, itself clipped by the parent's visible extent.
  const Panel& P = *parent;
  const RectBounds &m = P.marginSizes_, &b = P.borderSizes_, &pd = P.paddingSizes_;
  // Intersecting with the parent's own clipped extent makes clipping nest down the whole chain.
  xmin_ = std::max(xmin_, std::max(P.xmin_, P.pospix_.X + leftOf(m, b, pd)));
  ymin_ = std::max(ymin_, std::max(P.ymin_, P.pospix_.Y + topOf(m, b, pd)));
  xmax_ = std::min(xmax_, std::min(P.xmax_, P.pospix_.X + P.width_ - rightOf(m, b, pd)));
  ymax_ = std::min(ymax_, std::min(P.ymax_, P.pospix_.Y + P.height_ - bottomOf(m, b, pd)));

  // Fractions of the panel's size: pospix.X 10, width 40 and xmin 20 give 0.25.
  if (xmin_ > pospix_.X) udata_.bounds.X = (xmin_ - pospix_.X) / width_;
  if (ymin_ > pospix_.Y) udata_.bounds.Y = (ymin_ - pospix_.Y) / height_;
  if (pospix_.X + width_ > xmax_) udata_.bounds.Z = (xmax_ - pospix_.X) / width_;
  if (pospix_.Y + height_ > ymax_) udata_.bounds.W = (ymax_ - pospix_.Y) / height_;
}

void Panel::SetModelMatrix(gls::GLS& gs, math32::Matrix4& m) const {
  const auto vp = gs.GetViewport();
  SetModelMatrixFor(Manager().Window().GetScale(), static_cast<float>(vp[2]), static_cast<float>(vp[3]), m);
}

void Panel::SetModelMatrixFor(std::pair<double, double> scale, float vpWidth, float vpHeight,
                              math32::Matrix4& m) const {
  // Pixels to clip units: with an 800-pixel viewport and scale 1, fx is 0.0025, so pospix.X 400
  // maps to 0 and width 100 to 0.25.
  const float fx = 2 * static_cast<float>(scale.first) / vpWidth;
  const float fy = 2 * static_cast<float>(scale.second) / vpHeight;
  // Pixel Y grows downwards and clip Y upwards, hence 1 minus the offset; the quad's y 0..-1 then
  // extends down. Node Z passes through as depth.
  m.Set(width_ * fx, 0, 0, pospix_.X * fx - 1,   //
        0, height_ * fy, 0, 1 - pospix_.Y * fy,  //
        0, 0, 1, Node::Position().Z,             //
        0, 0, 0, 1);
}

void Panel::RenderSetup(gls::GLS& gs, const core::RenderInfo&) {
  // 1 only when the material has at least one texture.
  udata_.textureValid = mat_->TextureCount() > 0 ? 1 : 0;
  math32::Matrix4 m;
  SetModelMatrix(gs, m);
  gs.UniformMatrix4fv(uniMatrix_.Location(gs), 1, false, m.Elements.data());
  // Uploads 8 vec4s starting at bounds, which relies on PanelBlock being 32 contiguous floats.
  gs.Uniform4fv(uniPanel_.Location(gs), 8, &udata_.bounds.X);
}

void Panel::SetSize(float width, float height) {
  width_ = width;
  height_ = height;
  recalcAreas();
}

void Panel::SetMargins(const RectBounds& b) {
  marginSizes_ = b;
  recalcAreas();
}

void Panel::SetBorders(const RectBounds& b) {
  borderSizes_ = b;
  recalcAreas();
}

void Panel::SetPaddings(const RectBounds& b) {
  paddingSizes_ = b;
  recalcAreas();
}

// Each area lies inside the previous one: border inside the margin,
// padding inside the border, content inside the padding.
void Panel::recalcAreas() {
  // Insets add up: borders use the margin, paddings margin plus border, content all three.
  RectBounds inset;
  auto area = [&](const RectBounds& add) {
    inset = {inset.Top + add.Top, inset.Right + add.Right, inset.Bottom + add.Bottom, inset.Left + add.Left};
    // Width 100 with left and right margins of 10 gives x 0.1 and width 0.8.
    return math32::Vector4{inset.Left / width_, inset.Top / height_, (width_ - inset.Left - inset.Right) / width_,
                           (height_ - inset.Top - inset.Bottom) / height_};
  };
  udata_.borders = area(marginSizes_);
  udata_.paddings = area(borderSizes_);
  udata_.content = area(paddingSizes_);
}

std::shared_ptr<Panel> NewPanel(float width, float height) { return std::make_shared<Panel>(width, height); }

}  // namespace gui
