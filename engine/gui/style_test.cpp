/*
 * Checks the default GUI style after Init: the colour palette and the widget colours built from
 * it, paddings, borders and other metrics, icon strings, which nested records are shared by
 * pointer, and that both fonts put pixels on a canvas. It also checks a few name tables and a
 * registered shader program. The fixture runs Init once per suite, then binds each test's `s` to
 * the object DefaultStyle returns. The table-driven cases go through expectColor and expectBounds,
 * which attach each case's label to every failing field.
 */
#include "gui/style.h"

#include <gtest/gtest.h>

#include "gui/init.h"
#include "renderer/shaders/sources.h"
#include "text/font.h"

namespace gui {
namespace {

// Exact EXPECT_EQ on floats, so each component must match to the last bit, not merely be close.
void expectColor(const math32::Color4& got, const math32::Color4& want, const char* what) {
  EXPECT_EQ(got.R, want.R) << what;
  EXPECT_EQ(got.G, want.G) << what;
  EXPECT_EQ(got.B, want.B) << what;
  EXPECT_EQ(got.A, want.A) << what;
}

// All four sides are compared separately, so a failure names the side as well as the case label.
void expectBounds(const RectBounds& got, const RectBounds& want, const char* what) {
  EXPECT_EQ(got.Top, want.Top) << what;
  EXPECT_EQ(got.Right, want.Right) << what;
  EXPECT_EQ(got.Bottom, want.Bottom) << what;
  EXPECT_EQ(got.Left, want.Left) << what;
}

// Init must run before the member `s` is bound, which holds because SetUpTestSuite runs before any
// fixture object is built.
class StyleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Init(); }
  // A reference, so every test reads and changes the same style object that Init prepared.
  Style& s = DefaultStyle();
};

TEST_F(StyleTest, Colors) {
  const ColorStyle& c = s.Color;
  struct Case {
    const char* what;
    math32::Color4 got, want;
  };
  // Some wants are other palette entries, not literals, so derived colours must follow the
  // palette: Button.Over bg must equal BgOver, and Slider's fg must be Highlight with alpha
  // replaced by 0.5.
  const Case cases[] = {
      {"BgDark", c.BgDark, {0.16796875f, 0.16796875f, 0.16796875f, 1}},
      {"BgMed", c.BgMed, {0.19140625f, 0.19921875f, 0.20703125f, 1}},
      {"BgNormal", c.BgNormal, {0.234375f, 0.24609375f, 0.25390625f, 1}},
      {"BgOver", c.BgOver, {0.2734375f, 0.2890625f, 0.30078125f, 1}},
      {"Highlight", c.Highlight, {0.29296875f, 0.4296875f, 0.68359375f, 1}},
      {"Select", c.Select, {0.05078125f, 0.16015625f, 0.2421875f, 1}},
      {"Text", c.Text, {1, 1, 1, 1}},
      {"TextDis", c.TextDis, {0.4f, 0.4f, 0.4f, 1}},
      {"Button.Over bg", s.Button.Over.BgColor, c.BgOver},
      {"Button.Disabled border", s.Button.Disabled.BorderColor, c.TextDis},
      {"Slider.Normal fg", s.Slider.Normal.FgColor, {c.Highlight.R, c.Highlight.G, c.Highlight.B, 0.5f}},
      {"Label bg", s.Label.BgColor, {1, 1, 1, 0}},
      {"List.Item.Over fg", s.List->Item->Over.FgColor, c.Select},
      {"ControlFolder.Folder bg", s.ControlFolder.Folder->Focus.BgColor, {0, 0.5f, 1, 1}},
      {"Menu separator bg", s.Menu.Item->Separator.BgColor, {0.6f, 0.6f, 0.6f, 1}},
      {"Window title bg", s.Window.Over.TitleStyle.BgColor, c.Select},
      {"Table.Resizer bg", s.Table.Resizer.BgColor, {0.4f, 0.4f, 0.4f, 0.6f}},
      {"TabBar.Focus bg", s.TabBar.Focus.BgColor, {0, 0, 0, 0}},
  };
  // Table form keeps going after a mismatch, so one run reports every wrong colour.
  for (const Case& k : cases) expectColor(k.got, k.want, k.what);
}

TEST_F(StyleTest, Sizes) {
  struct Case {
    const char* what;
    RectBounds got, want;
  };
  const Case cases[] = {
      {"Button.Normal padding", s.Button.Normal.Padding, {2, 4, 2, 4}},
      {"Button.Pressed border", s.Button.Pressed.Border, {2, 2, 2, 2}},
      {"Button.Pressed padding", s.Button.Pressed.Padding, {2, 2, 0, 4}},
      {"Folder.Normal padding", s.Folder.Normal.Padding, {2, 0, 2, 2}},
      {"Folder.Focus padding", s.Folder.Focus.Padding, {2, 2, 2, 2}},
      {"Window border", s.Window.Disabled.Border, {2, 2, 2, 2}},
      {"Window title border", s.Window.Normal.TitleStyle.Border, {0, 0, 1, 0}},
      {"ScrollBar padding", s.ScrollBar.Over.Padding, {1, 1, 1, 1}},
      {"ControlFolder scroller padding", s.ControlFolder.Tree->List->Scroller->Disabled.Padding, {0, 2, 0, 0}},
      {"Menu item shortcut", s.Menu.Item->Over.ShortcutPaddings, {0, 0, 0, 10}},
      {"Table status border", s.Table.Status.Border, {1, 0, 0, 0}},
      {"Tab margin", s.TabBar.Tab.Selected.Margin, {0, 2, 0, 2}},
      {"TabBar list button", s.TabBar.ListButtonPaddings, {2, 4, 0, 0}},
  };
  for (const Case& k : cases) expectBounds(k.got, k.want, k.what);
  // Scalar metrics that are not bounds are checked one by one after the bounds table.
  EXPECT_EQ(s.Tree.Padlevel, 28);
  EXPECT_EQ(s.ControlFolder.Tree->Padlevel, 2);
  EXPECT_EQ(s.ScrollBar.Normal.ButtonLength, 32);
  EXPECT_EQ(s.Splitter.Drag.SpacerSize, 6);
  EXPECT_EQ(s.Scroller.VerticalScrollbar.Position, 1);
  EXPECT_EQ(s.Scroller.HorizontalScrollbar.Position, 3);
  EXPECT_EQ(s.Scroller.HorizontalScrollbar.Broadness, 12);
  EXPECT_TRUE(s.Scroller.CornerCovered);
  EXPECT_EQ(s.Label.PointSize, 14);
  EXPECT_EQ(s.Label.DPI, 72);
  EXPECT_EQ(s.Label.LineSpacing, 1);
  EXPECT_EQ(s.Label.Hinting, 0);
  EXPECT_EQ(s.Edit.Over.BgAlpha, 1);
}

// Icons are compared byte for byte, so the style must hold them as UTF-8 strings.
TEST_F(StyleTest, IconsAreUtf8) {
  EXPECT_EQ(s.Folder.Over.Icons[0], "\xEE\x97\x8F");
  EXPECT_EQ(s.Tree.Node->Normal.Icons[1], "\xEE\x97\x8E");
  EXPECT_EQ(s.TabBar.ListButtonIcon, "\xEE\x97\x94");
  EXPECT_EQ(s.TabBar.Tab.IconClose, "\xEE\x85\x8C");
}

// These compare pointers, so they test identity, not equal contents. The tree uses the global List
// record, and the control folder has its own List, Node and Scroller but shares the global item
// style.
TEST_F(StyleTest, SharedRecordsAreTheSame) {
  EXPECT_EQ(s.Tree.List, s.List);
  EXPECT_EQ(s.List->Scroller, s.ItemScroller);
  EXPECT_NE(s.ControlFolder.Tree->List, s.List);
  EXPECT_EQ(s.ControlFolder.Tree->List->Item, s.List->Item);
  EXPECT_NE(s.ControlFolder.Tree->Node, s.Tree.Node);
  EXPECT_NE(s.ControlFolder.Tree->List->Scroller, s.ItemScroller);
}

// Each font draws into a 40 x 40 fully transparent canvas and the test counts pixels whose alpha
// is above zero. At least one such pixel means the font loaded and rendered the glyph.
TEST_F(StyleTest, FontsDrawTextAndIcons) {
  struct Case {
    text::Font& font;
    const char* text;
  };
  // Case holds a reference, so SetFgColor changes the style's own font, and that colour stays set
  // for later tests.
  for (const Case& c : {Case{s.Font, "A"}, Case{s.FontIcon, "\xEE\x97\x8F"}}) {
    text::Canvas canvas(40, 40, math32::Color4{0, 0, 0, 0});
    // White with alpha 1, so any covered pixel gets a non-zero alpha.
    c.font.SetFgColor({1, 1, 1, 1});
    canvas.DrawText(0, 0, c.text, c.font);
    int set = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) set += canvas.RGBA.At(x, y).A > 0;
    }
    EXPECT_GT(set, 0) << c.text;
  }
}

// `.at` throws on a missing key, which fails the test as well as a wrong value would. The modifier
// table maps the other way, from a number to a name.
TEST(GuiTablesTest, Names) {
  EXPECT_EQ(alignHorizontalNames().at("center"), 7);
  EXPECT_EQ(alignVerticalNames().at("center"), 7);
  EXPECT_EQ(alignVerticalNames().at("bottom"), 5);
  EXPECT_EQ(edgeNames().at("center"), 5);
  EXPECT_EQ(modifierKeyNames().at(2), "Ctrl");
  EXPECT_EQ(tableSortTypeNames().at("number"), 2);
}

TEST(GuiTablesTest, ChartProgramIsRegistered) {
  // Programs must be registered before GetProgramInfo can find them. The chart program has no
  // geometry stage, hence the empty name.
  RegisterShaders();
  const shaders::ProgramInfo info = shaders::GetProgramInfo("shaderChart");
  EXPECT_EQ(info.Vertex, "shaderChartVertex");
  EXPECT_EQ(info.Fragment, "shaderChartFrag");
  EXPECT_EQ(info.Geometry, "");
}

}  // namespace
}  // namespace gui
