/*
 * Checks panel layout without GL: a panel's pixel position relative to its parent's content area,
 * its clip bounds as fractions of its own size, the hit test inside the margins, the model matrix
 * that maps the unit quad to clip space on scaled windows, and the order of the block's floats.
 * Each test builds a small node tree and calls UpdateMatrixWorld before reading any derived value,
 * since that is when pospix, bounds and extent are computed.
 */
#include "gui/panel.h"

#include <gtest/gtest.h>

#include <utility>

#include "math32/matrix4.h"
#include "math32/vector3.h"

namespace gui {
namespace {

// All four values are equal, so the order of the sides does not matter here.
const RectBounds kOnes{1, 1, 1, 1}, kTwos{2, 2, 2, 2}, kThrees{3, 3, 3, 3};

// A 100 × 50 parent at (10, 20) with margin 1, border 2, padding 3: its
// content area spans x 16..104, y 26..64.
std::shared_ptr<Panel> parentPanel(core::Node& root) {
  auto p = NewPanel(100, 50);
  p->Node::SetPosition(10, 20, 0);
  p->SetMargins(kOnes);
  p->SetBorders(kTwos);
  p->SetPaddings(kThrees);
  root.Add(p);
  return p;
}

// Each child sits in parentPanel's content area (16..104 × 26..64): pospix adds its position to
// that area's corner, and bounds give the visible part as left, top, right and bottom fractions of
// the child. For "25% out to the right", x 73 gives 89..109, clipped at 104, so 15 of 20 pixels
// show and Z is 0.75. An unbounded child keeps 0..1 while sticking out.
TEST(PanelTest, PositionAndClipping) {
  struct Case {
    const char* what;
    bool bounded;
    float x, y, w, h;
    float px, py;          // expected pospix
    float bx, by, bz, bw;  // expected bounds
  };
  const Case cases[] = {
      {"inside", true, 5, 5, 20, 10, 21, 31, 0, 0, 1, 1},
      {"unbounded, sticking out", false, 90, 40, 20, 20, 100, 60, 0, 0, 1, 1},
      {"25% out to the right", true, 73, 0, 20, 10, 89, 26, 0, 0, 0.75f, 1},
      {"out on the left and top", true, -5, -5, 20, 10, 11, 21, 0.25f, 0.5f, 1, 1},
      {"out at the bottom", true, 0, 33, 20, 10, 16, 59, 0, 0, 1, 0.5f},
  };
  for (const Case& c : cases) {
    auto root = core::NewNode();
    auto parent = parentPanel(*root);
    auto child = NewPanel(c.w, c.h);
    child->SetBounded(c.bounded);
    child->SetPosition(c.x, c.y);
    parent->Add(child);
    root->UpdateMatrixWorld();
    EXPECT_EQ(child->Pospix().X, c.px) << c.what;
    EXPECT_EQ(child->Pospix().Y, c.py) << c.what;
    const math32::Vector4& b = child->Block().bounds;
    EXPECT_FLOAT_EQ(b.X, c.bx) << c.what;
    EXPECT_FLOAT_EQ(b.Y, c.by) << c.what;
    EXPECT_FLOAT_EQ(b.Z, c.bz) << c.what;
    EXPECT_FLOAT_EQ(b.W, c.bw) << c.what;
  }
}

TEST(PanelTest, TopLevelPanelSitsAtItsPosition) {
  auto root = core::NewNode();
  auto p = parentPanel(*root);
  root->UpdateMatrixWorld();
  EXPECT_EQ(p->Pospix().X, 10);
  EXPECT_EQ(p->Pospix().Y, 20);
  // Extent is left, top, right, bottom in pixels: 10 + 100 and 20 + 50.
  EXPECT_EQ(p->Extent(), (std::array<float, 4>{10, 20, 110, 70}));
}

TEST(PanelTest, ClippingAccumulatesDownTheTree) {
  auto root = core::NewNode();
  auto parent = parentPanel(*root);
  auto child = NewPanel(100, 100);  // clipped to 16..104 × 26..64
  child->SetPosition(0, 0);
  parent->Add(child);
  auto grandchild = NewPanel(200, 10);
  grandchild->SetPosition(-10, 0);  // at x 6, clipped by the clipped child
  child->Add(grandchild);
  root->UpdateMatrixWorld();
  // The grandchild spans x 6..206 and y 26..36. It is clipped against the child's already clipped
  // extent, not the child's full 100 × 100, which gives 16..104. So X is (16 − 6) / 200 and Z is
  // (104 − 6) / 200.
  EXPECT_EQ(grandchild->Extent(), (std::array<float, 4>{16, 26, 104, 36}));
  EXPECT_FLOAT_EQ(grandchild->Block().bounds.X, 10.f / 200);
  EXPECT_FLOAT_EQ(grandchild->Block().bounds.Z, 98.f / 200);
}

TEST(PanelTest, InsideBordersCountsTheMarginsOut) {
  auto root = core::NewNode();
  auto p = parentPanel(*root);  // inside the margins: x 11..109, y 21..69
  root->UpdateMatrixWorld();
  struct Case {
    float x, y;
    bool inside;
  };
  // The hit test is half-open: the left and top edges inside the margins (11, 21) count, but the
  // right and bottom edges (109, 69) do not.
  for (const Case& c : {Case{11, 21, true}, Case{10.5f, 30, false}, Case{108.9f, 68.9f, true}, Case{109, 30, false},
                        Case{50, 69, false}, Case{50, 20.9f, false}}) {
    EXPECT_EQ(p->InsideBorders(c.x, c.y), c.inside) << c.x << ", " << c.y;
  }
}

TEST(PanelTest, ModelMatrixMapsTheUnitQuadToClipSpace) {
  auto full = NewPanel(1920, 1080);
  full->SetPositionZ(-0.5f);
  full->UpdateMatrixWorld();
  struct Case {
    std::pair<double, double> scale;
    float vpw, vph;
  };
  // Scale 1 on 1920 × 1080 and scale 2 on a framebuffer twice as large give the same matrix,
  // because the scale turns window pixels into framebuffer pixels before they are divided by the
  // viewport. The quad is scaled by 2 and moved to (−1, 1), clip space's top-left, and Z stays
  // −0.5.
  for (const Case& c : {Case{{1, 1}, 1920, 1080}, Case{{2, 2}, 3840, 2160}}) {
    math32::Matrix4 m;
    full->SetModelMatrixFor(c.scale, c.vpw, c.vph, m);
    // Column-major: the translation is in elements 12..14.
    EXPECT_EQ(m.Elements, (std::array<float, 16>{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, -1, 1, -0.5f, 1}));
  }
  auto small = NewPanel(192, 108);
  small->SetPosition(960, 540);
  small->UpdateMatrixWorld();
  math32::Matrix4 m;
  small->SetModelMatrixFor({1, 1}, 1920, 1080, m);
  // 2 × 192 / 1920 = 0.2 and 2 × 108 / 1080 = 0.2. At the viewport's centre the translation is −1
  // + 2 × 960 / 1920 = 0 and 1 − 2 × 540 / 1080 = 0.
  EXPECT_FLOAT_EQ(m[0], 0.2f);
  EXPECT_FLOAT_EQ(m[5], 0.2f);
  EXPECT_FLOAT_EQ(m[12], 0);
  EXPECT_FLOAT_EQ(m[13], 0);
}

// On a window whose framebuffer is `scale` times its size, a panel covers
// its window rectangle times the scale in the framebuffer, which is the
// viewport: the unit quad's corners land there in clip space.
TEST(PanelTest, OnAScaledWindowCoversItsRectangleTimesTheScale) {
  struct Case {
    const char* what;
    std::pair<double, double> scale;
    float x, y, w, h;                // the panel in window pixels
    float left, top, right, bottom;  // in clip space, on a 1920 x 1080 framebuffer
  };
  const Case cases[] = {
      // A 960 x 540 window: framebuffer pixels x 960..1440, y 270..810.
      {"scale 2", {2, 2}, 480, 135, 240, 270, 0, 0.5f, 0.5f, -0.5f},
      // 960 x 1080: x 960..1440, y 135..405.
      {"scale 2 by 1", {2, 1}, 480, 135, 240, 270, 0, 0.75f, 0.5f, 0.25f},
      // 1280 x 720: x 480..1440, y 270..810.
      {"scale 1.5", {1.5, 1.5}, 320, 180, 640, 360, -0.5f, 0.5f, 0.5f, -0.5f},
      // 1920 x 1080: x 960..1152, y 540..648.
      {"scale 1", {1, 1}, 960, 540, 192, 108, 0, 0, 0.2f, -0.2f},
  };
  for (const Case& c : cases) {
    auto p = NewPanel(c.w, c.h);
    p->SetPosition(c.x, c.y);
    p->UpdateMatrixWorld();
    math32::Matrix4 m;
    p->SetModelMatrixFor(c.scale, 1920, 1080, m);
    // The unit quad's Y runs negative downwards. For scale 2, framebuffer x 960 maps to −1 + 2 ×
    // 960 / 1920 = 0, and y 270 maps to 1 − 2 × 270 / 1080 = 0.5.
    math32::Vector3 topLeft{0, 0, 0}, bottomRight{1, -1, 0};
    topLeft.ApplyMatrix4(m);
    bottomRight.ApplyMatrix4(m);
    EXPECT_NEAR(topLeft.X, c.left, 1e-6f) << c.what;
    EXPECT_NEAR(topLeft.Y, c.top, 1e-6f) << c.what;
    EXPECT_NEAR(bottomRight.X, c.right, 1e-6f) << c.what;
    EXPECT_NEAR(bottomRight.Y, c.bottom, 1e-6f) << c.what;
  }
}

TEST(PanelTest, BlockHoldsAreasAndColoursInOrder) {
  auto root = core::NewNode();
  auto p = parentPanel(*root);
  p->SetBordersColor4({1, 0, 0, 1});
  p->SetPaddingsColor4({0, 1, 0, 1});
  p->SetColor4({0, 0, 1, 1});
  // The block is read as 32 consecutive floats from bounds onward, so its memory layout is checked
  // along with its values.
  const float* f = &p->Block().bounds.X;
  // Bounds are edge fractions, but each area is an offset and a size as fractions of the panel.
  // Borders start inside the 1-pixel margin and span 100 − 2 = 98 by 50 − 2 = 48. Paddings start
  // at 3 and content starts at 6. The colours follow as border, padding, content.
  const float want[] = {0,         0,        1,          1,                                  // bounds
                        1 / 100.f, 1 / 50.f, 98 / 100.f, 48 / 50.f,                          // borders
                        3 / 100.f, 3 / 50.f, 94 / 100.f, 44 / 50.f,                          // paddings
                        6 / 100.f, 6 / 50.f, 88 / 100.f, 38 / 50.f,                          // content
                        1,         0,        0,          1,         0, 1, 0, 1, 0, 0, 1, 1,  // colours
                        0,         0,        0,          0};                                 // no texture
  for (int i = 0; i < 32; ++i) EXPECT_FLOAT_EQ(f[i], want[i]) << i;
}

TEST(PanelTest, DrawsThroughOneUnitOfItsOwn) {
  auto p = NewPanel(10, 10);
  // The panel has exactly one material, whose graphic is the panel itself seen through IPanel.
  ASSERT_EQ(p->GetGraphic().Materials().size(), 1u);
  EXPECT_EQ(&p->GetGraphic().Materials()[0].IGraphic(), static_cast<graphic::IGraphic*>(static_cast<IPanel*>(p.get())));
  EXPECT_EQ(p->GetMaterial().Shader(), "panel");
}

}  // namespace
}  // namespace gui
