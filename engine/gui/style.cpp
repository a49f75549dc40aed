/*
 * Builds the default dark GUI style. NewDarkStyle loads the text and icon fonts, stopping the
 * program if either fails, fills the palette, and then runs five functions that each set one group
 * of widget records from it. These functions copy colour values out of s.Color, so the palette
 * must be filled first, and later edits to it do not reach records already set. Some records are
 * held by shared_ptr and shared between List, Tree and ControlFolder, while others are copies that
 * are then changed.
 */
#include "gui/style.h"

#include "gui/assets/assets.h"
#include "util/panic.h"

namespace gui {

namespace {

using math32::Color4;

RectBounds all(float v) { return {v, v, v, v}; }

// Base colours as fractions of 256.
Color4 rgb256(float r, float g, float b) { return {r / 256, g / 256, b / 256, 1}; }
const Color4 kNone{0, 0, 0, 0};
// The widths the tables use most: none, one and two pixels on every side.
const RectBounds z = all(0), one = all(1), two = all(2);

// The arguments run margin, border, padding, then border, background and text colour, the order
// every table below follows.
BasicStyle basic(RectBounds margin, RectBounds border, RectBounds padding, Color4 bc, Color4 bg, Color4 fg) {
  BasicStyle s;
  s.Margin = margin;
  s.Border = border;
  s.Padding = padding;
  s.BorderColor = bc;
  s.BgColor = bg;
  s.FgColor = fg;
  return s;
}

// Returns basic's result converted to PanelStyle, so the text colour is dropped.
PanelStyle plain(RectBounds margin, RectBounds border, RectBounds padding, Color4 bc, Color4 bg) {
  return basic(margin, border, padding, bc, bg, kNone);
}

// Folder records always get no margin and a 1-pixel border. The panel part is assigned through a
// base reference, and then the text colour and the two icons are set.
FolderStyle folder(RectBounds padding, Color4 bc, Color4 bg, Color4 fg, const std::array<std::string, 2>& icons) {
  FolderStyle s;
  static_cast<PanelStyle&>(s) = plain(all(0), all(1), padding, bc, bg);
  s.FgColor = fg;
  s.Icons = icons;
  return s;
}

MenuItemStyle menuItem(RectBounds border, RectBounds padding, Color4 bc, Color4 bg, Color4 fg, RectBounds icon,
                       RectBounds shortcut, RectBounds ricon) {
  MenuItemStyle s;
  static_cast<PanelStyle&>(s) = plain(all(0), border, padding, bc, bg);
  s.FgColor = fg;
  s.IconPaddings = icon;
  s.ShortcutPaddings = shortcut;
  s.RiconPaddings = ricon;
  return s;
}

// Fills EditStyle in member order: a 1-pixel border, no padding, BgDark as border colour, bg as
// background, BgAlpha 1, fg as text colour and TextDis as HolderColor.
EditStyle edit(Color4 bg, Color4 fg, const ColorStyle& c) { return {all(1), all(0), c.BgDark, bg, 1, fg, c.TextDis}; }

// A font that fails to parse stops the program with the parser's message instead of returning an
// error.
text::Font mustFont(const char* name) {
  auto font = text::NewFontFromData(assets::MustAsset(name));
  if (!font.ok()) util::Panic("%s", font.error().message.c_str());
  return std::move(font.value());
}

// The expander icons: U+E5CF and U+E5CE.
const std::array<std::string, 2> kExpander{"\xEE\x97\x8F", "\xEE\x97\x8E"};

void fillColors(ColorStyle& c) {
  c.BgDark = rgb256(43, 43, 43);
  c.BgMed = rgb256(49, 51, 53);
  c.BgNormal = rgb256(60, 63, 65);
  c.BgOver = rgb256(70, 74, 77);
  c.Highlight = rgb256(75, 110, 175);
  c.Select = rgb256(13, 41, 62);
  c.Text = {1, 1, 1, 1};
  c.TextDis = {0.4f, 0.4f, 0.4f, 1};
}

void fillControls(Style& s) {
  const ColorStyle& c = s.Color;

  // The background is white at alpha 0, so the label draws no visible background.
  static_cast<PanelStyle&>(s.Label) = plain(z, z, z, kNone, {1, 1, 1, 0});
  // Assigns only the label's FontAttributes base, leaving the panel part set on the line above.
  static_cast<text::FontAttributes&>(s.Label) = {14, 72, 1, 0};
  s.Label.FgColor = c.Text;

  const RectBounds btnPad{2, 4, 2, 4};
  s.Button.Normal = basic(z, one, btnPad, c.BgDark, c.BgMed, c.Text);
  s.Button.Over = s.Button.Focus = basic(z, one, btnPad, c.BgDark, c.BgOver, c.Text);
  // Pressed thickens the border to 2 and trims the padding. Border plus padding still totals 6 on
  // the first and third sides and 10 on the second and fourth, as Normal's 1 + 2 and 1 + 4 do, so
  // the content keeps its size and only moves.
  s.Button.Pressed = basic(z, two, {2, 2, 0, 4}, c.BgDark, c.BgOver, c.Text);
  s.Button.Disabled = basic(z, one, btnPad, c.TextDis, c.BgMed, c.TextDis);

  s.CheckRadio.Normal = basic(z, z, z, c.BgDark, kNone, c.Text);
  s.CheckRadio.Over = s.CheckRadio.Focus = basic(z, z, z, c.BgDark, c.BgOver, c.Text);
  s.CheckRadio.Disabled = basic(z, z, z, c.BgDark, kNone, c.TextDis);

  s.Edit.Normal = s.Edit.Focus = edit(c.BgMed, c.Text, c);
  s.Edit.Over = edit(c.BgNormal, c.Text, c);
  s.Edit.Disabled = edit(c.BgMed, c.TextDis, c);
}

void fillScrolling(Style& s) {
  const ColorStyle& c = s.Color;
  ScrollBarStyle bar;
  // Scroll bars get a 1-pixel padding and black at alpha 0.2 behind a half-transparent light
  // button 32 long.
  static_cast<PanelStyle&>(bar) = plain(z, z, one, kNone, {0, 0, 0, 0.2f});
  bar.Button = plain(z, z, z, kNone, {0.8f, 0.8f, 0.8f, 0.5f});
  bar.ButtonLength = 32;
  s.ScrollBar = {bar, bar, bar};

  // Slider Normal and Disabled draw the highlight at half alpha, while Over and Focus use it
  // opaque.
  const Color4 dimHighlight{c.Highlight.R, c.Highlight.G, c.Highlight.B, 0.5f};
  s.Slider.Normal = s.Slider.Disabled = basic(z, one, z, c.BgDark, c.BgDark, dimHighlight);
  s.Slider.Over = s.Slider.Focus = basic(z, one, z, c.BgDark, c.BgNormal, c.Highlight);

  s.Splitter.Normal = {c.BgDark, c.BgNormal, 6};
  s.Splitter.Over = s.Splitter.Drag = {c.BgDark, c.BgOver, 6};

  WindowStyle win;
  static_cast<PanelStyle&>(win) = plain(z, two, z, c.BgDark, kNone);
  win.TitleStyle = basic(z, {0, 0, 1, 0}, z, {0, 0, 0, 1}, c.Select, c.Text);
  s.Window = {win, win, win, win};
}

void fillLists(Style& s) {
  const ColorStyle& c = s.Color;
  const ItemScrollerStyle item = basic(z, one, z, c.BgDark, c.BgNormal, c.Text);
  s.ItemScroller = std::make_shared<ItemScrollerStyles>(ItemScrollerStyles{item, item, item, item});

  static_cast<PanelStyle&>(s.Scroller) = plain(z, one, z, c.BgDark, c.BgNormal);
  ScrollerScrollbarStyle sb;
  // Copies the Normal scroll bar that fillScrolling sets, so that function must run before this
  // one.
  static_cast<ScrollBarStyle&>(sb) = s.ScrollBar.Normal;
  sb.Broadness = 12;
  sb.OverlapContent = sb.AutoSizeButton = true;
  s.Scroller.VerticalScrollbar = s.Scroller.HorizontalScrollbar = sb;
  s.Scroller.VerticalScrollbar.Position = 1;
  s.Scroller.HorizontalScrollbar.Position = 3;
  s.Scroller.CornerPanel = plain(z, z, z, kNone, {0, 0, 0, 0.2f});
  s.Scroller.ScrollbarInterlocking = 0;
  s.Scroller.CornerCovered = true;

  const RectBounds itemBorder{0, 0, 1, 0}, itemPad{0, 0, 0, 2};
  const Color4 black{0, 0, 0, 1};
  auto items = std::make_shared<ListItemStyles>(ListItemStyles{
      basic(z, itemBorder, itemPad, kNone, kNone, c.Text), basic(z, itemBorder, itemPad, kNone, c.BgOver, c.Select),
      basic(z, itemBorder, itemPad, kNone, c.Highlight, c.Select),
      basic(z, itemBorder, itemPad, black, c.BgOver, c.Text),
      basic(z, itemBorder, itemPad, black, c.BgNormal, c.Select)});
  // List shares the ItemScroller record rather than copying it, so a change made through
  // s.List->Scroller also shows in s.ItemScroller.
  s.List = std::make_shared<ListStyles>(ListStyles{s.ItemScroller, items});

  const RectBounds ddPad{0, 0, 0, 2};
  s.DropDown.Normal = s.DropDown.Disabled = basic(z, one, ddPad, c.BgDark, c.BgNormal, c.Text);
  s.DropDown.Over = s.DropDown.Focus = basic(z, one, ddPad, c.BgDark, c.BgOver, c.Text);

  const RectBounds folderPad{2, 0, 2, 2};
  s.Folder.Normal = folder(folderPad, c.BgDark, c.BgNormal, c.Text, kExpander);
  s.Folder.Over = folder(folderPad, c.BgDark, c.BgOver, c.Text, kExpander);
  // Focus and Disabled use 2 pixels of padding on every side, where folderPad has none on the
  // second side.
  s.Folder.Focus = s.Folder.Disabled = folder(two, c.BgDark, c.BgOver, c.Text, kExpander);

  TreeNodeStyle node;
  static_cast<PanelStyle&>(node) = plain(z, z, z, c.BgDark, kNone);
  node.FgColor = c.Text;
  node.Icons = kExpander;
  s.Tree = {s.List, std::make_shared<TreeNodeStyles>(TreeNodeStyles{node}), 28};

  const Color4 blue{0, 0.5f, 1, 1};
  s.ControlFolder.Folder = std::make_shared<FolderStyles>(
      FolderStyles{folder(folderPad, kNone, blue, c.Text, kExpander), folder(folderPad, kNone, blue, c.Text, kExpander),
                   folder(two, kNone, blue, c.Text, kExpander), folder(two, kNone, blue, c.Text, kExpander)});
  // A copy of ItemScroller, so the padding changed below leaves s.ItemScroller and s.List
  // untouched.
  auto cfScroller = std::make_shared<ItemScrollerStyles>(*s.ItemScroller);
  for (ItemScrollerStyle* st : {&cfScroller->Normal, &cfScroller->Over, &cfScroller->Focus, &cfScroller->Disabled}) {
    st->Padding = {0, 2, 0, 0};
  }
  // The control folder's tree gets its own list record with the copied scroller but shares the
  // list-item record with s.List. Its node styles are a copy of s.Tree's, and it indents 2 per
  // level instead of 28.
  s.ControlFolder.Tree = std::make_shared<TreeStyles>(TreeStyles{
      std::make_shared<ListStyles>(ListStyles{cfScroller, items}), std::make_shared<TreeNodeStyles>(*s.Tree.Node), 2});
}

void fillMenusAndTables(Style& s) {
  const ColorStyle& c = s.Color;
  s.Menu.Body = std::make_shared<MenuBodyStyles>(
      MenuBodyStyles{basic(z, one, two, c.BgDark, c.BgNormal, c.Text), basic(z, one, two, c.BgDark, c.BgOver, c.Text),
                     basic(z, one, two, c.BgDark, c.BgOver, c.Text), basic(z, one, two, c.BgDark, c.BgNormal, c.Text)});
  const RectBounds menuPad{2, 4, 2, 2}, icon{0, 6, 0, 4}, shortcut{0, 0, 0, 10}, ricon{2, 0, 0, 4};
  // The fourth record is Separator: a 2-pixel border, no padding, a grey background, and no icon,
  // shortcut or Ricon padding.
  s.Menu.Item = std::make_shared<MenuItemStyles>(
      MenuItemStyles{menuItem(z, menuPad, c.BgDark, c.BgNormal, c.Text, icon, shortcut, ricon),
                     menuItem(z, menuPad, c.BgDark, c.Highlight, c.Text, icon, shortcut, ricon),
                     menuItem(z, menuPad, c.BgDark, c.BgNormal, c.TextDis, icon, shortcut, ricon),
                     menuItem(two, z, kNone, {0.6f, 0.6f, 0.6f, 1}, c.Text, z, z, z)});

  const RectBounds rowBorder{0, 1, 1, 0};
  s.Table.Header = basic(z, rowBorder, two, c.BgNormal, c.BgDark, c.Text);
  s.Table.RowEven = basic(z, rowBorder, two, c.BgDark, c.BgNormal, c.Text);
  s.Table.RowOdd = basic(z, rowBorder, two, c.BgDark, c.BgMed, c.Text);
  s.Table.RowCursor = basic(z, rowBorder, two, c.BgDark, c.Highlight, c.Text);
  s.Table.RowSel = basic(z, rowBorder, two, c.BgDark, c.Select, c.Text);
  s.Table.Status = basic(z, {1, 0, 0, 0}, two, c.BgDark, c.BgDark, c.Text);
  // The resizer is 4 wide with no border, BgDark as border colour and a translucent grey
  // background.
  s.Table.Resizer = {4, z, c.BgDark, {0.4f, 0.4f, 0.4f, 0.6f}};
}

void fillButtonsAndTabs(Style& s) {
  const ColorStyle& c = s.Color;
  s.ImageButton.Normal = basic(z, z, z, kNone, kNone, c.Text);
  s.ImageButton.Over = s.ImageButton.Focus = basic(z, z, z, kNone, c.BgOver, c.Text);
  s.ImageButton.Pressed = basic(z, one, z, kNone, c.BgOver, c.Text);
  s.ImageButton.Disabled = basic(z, z, z, kNone, kNone, c.TextDis);

  const RectBounds barPad{2, 0, 0, 0};
  s.TabBar.SepHeight = 1;
  s.TabBar.ListButtonIcon = "\xEE\x97\x94";  // U+E5D4
  s.TabBar.ListButtonPaddings = {2, 4, 0, 0};
  s.TabBar.Normal = s.TabBar.Over = basic(z, one, barPad, c.BgDark, c.BgMed, kNone);
  s.TabBar.Focus = s.TabBar.Disabled = basic(z, one, barPad, c.BgDark, kNone, kNone);
  TabStyles& tab = s.TabBar.Tab;
  tab.IconPaddings = {2, 2, 0, 0};
  tab.ImagePaddings = {0, 2, 0, 0};
  tab.IconClose = "\xEE\x85\x8C";  // U+E14C
  const RectBounds tabMargin{0, 2, 0, 2}, tabBorder{1, 1, 0, 1};
  tab.Normal = basic(tabMargin, tabBorder, two, c.BgDark, c.BgNormal, c.Text);
  tab.Over = tab.Selected = basic(tabMargin, tabBorder, two, c.BgDark, c.BgOver, c.Text);
  tab.Focus = tab.Disabled = basic(tabMargin, tabBorder, two, c.BgDark, kNone, c.Text);
}

}  // namespace

std::unique_ptr<Style> NewDarkStyle() {
  auto s = std::make_unique<Style>(mustFont("fonts/FreeSans.ttf"), mustFont("fonts/MaterialIcons-Regular.ttf"));
  fillColors(s->Color);
  // Runs in this order because fillLists reads s.ScrollBar.Normal, which fillScrolling sets.
  for (auto fill : {fillControls, fillScrolling, fillLists, fillMenusAndTables, fillButtonsAndTabs}) fill(*s);
  return s;
}

}  // namespace gui
