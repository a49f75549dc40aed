// The look of every GUI widget: sizes and colours per widget state, and the
// text and icon fonts. NewDarkStyle makes the default dark one.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "gui/panel.h"
#include "math32/color.h"
#include "text/font.h"

namespace gui {

using Align = int;          // 0 none, 1 left, 2 right, 3 width, 4 top, 5 bottom, 6
                            // height, 7 center
using TableSortType = int;  // 0 none, 1 string, 2 number
using ScrollbarPosition = int;
using ScrollbarInterlocking = int;

struct ColorStyle {
  math32::Color4 BgDark, BgMed, BgNormal, BgOver, Highlight, Select, Text, TextDis;
};

struct PanelStyle {
  RectBounds Margin, Border, Padding;
  math32::Color4 BorderColor, BgColor;
};

// A panel style with a text colour: most widgets' states.
struct BasicStyle : PanelStyle {
  math32::Color4 FgColor;
};
using ButtonStyle = BasicStyle;
using CheckRadioStyle = BasicStyle;
using SliderStyle = BasicStyle;
using ItemScrollerStyle = BasicStyle;
using ListItemStyle = BasicStyle;
using DropDownStyle = BasicStyle;
using MenuBodyStyle = BasicStyle;
using TableHeaderStyle = BasicStyle;
using TableRowStyle = BasicStyle;
using TableStatusStyle = BasicStyle;
using ImageButtonStyle = BasicStyle;
using TabBarStyle = BasicStyle;
using TabStyle = BasicStyle;
using WindowTitleStyle = BasicStyle;

struct LabelStyle : PanelStyle, text::FontAttributes {
  math32::Color4 FgColor;
};

struct EditStyle {
  RectBounds Border, Paddings;
  math32::Color4 BorderColor, BgColor;
  float BgAlpha = 0;
  math32::Color4 FgColor, HolderColor;
};

struct ScrollBarStyle : PanelStyle {
  PanelStyle Button;
  float ButtonLength = 0;
};

struct ScrollerScrollbarStyle : ScrollBarStyle {
  ScrollbarPosition Position = 0;
  float Broadness = 0;
  bool OverlapContent = false;
  bool AutoSizeButton = false;
};

struct ScrollerStyle : PanelStyle {
  ScrollerScrollbarStyle VerticalScrollbar, HorizontalScrollbar;
  PanelStyle CornerPanel;
  gui::ScrollbarInterlocking ScrollbarInterlocking = 0;
  bool CornerCovered = false;
};

struct SplitterStyle {
  math32::Color4 SpacerBorderColor, SpacerColor;
  float SpacerSize = 0;
};

struct WindowStyle : PanelStyle {
  WindowTitleStyle TitleStyle;
};

// Icons: the expander's characters of the icon font, as UTF-8.
struct FolderStyle : PanelStyle {
  math32::Color4 FgColor;
  std::array<std::string, 2> Icons;
};
using TreeNodeStyle = FolderStyle;

struct MenuItemStyle : PanelStyle {
  math32::Color4 FgColor;
  RectBounds IconPaddings, ShortcutPaddings, RiconPaddings;
};

struct TableResizerStyle {
  float Width = 0;
  RectBounds Border;
  math32::Color4 BorderColor, BgColor;
};

struct ButtonStyles {
  ButtonStyle Normal, Over, Focus, Pressed, Disabled;
};
struct ImageButtonStyles {
  ImageButtonStyle Normal, Over, Focus, Pressed, Disabled;
};
struct CheckRadioStyles {
  CheckRadioStyle Normal, Over, Focus, Disabled;
};
struct EditStyles {
  EditStyle Normal, Over, Focus, Disabled;
};
struct SliderStyles {
  SliderStyle Normal, Over, Focus, Disabled;
};
struct ItemScrollerStyles {
  ItemScrollerStyle Normal, Over, Focus, Disabled;
};
struct DropDownStyles {
  DropDownStyle Normal, Over, Focus, Disabled;
};
struct FolderStyles {
  FolderStyle Normal, Over, Focus, Disabled;
};
struct MenuBodyStyles {
  MenuBodyStyle Normal, Over, Focus, Disabled;
};
struct WindowStyles {
  WindowStyle Normal, Over, Focus, Disabled;
};
struct ScrollBarStyles {
  ScrollBarStyle Normal, Over, Disabled;
};
struct SplitterStyles {
  SplitterStyle Normal, Over, Drag;
};
struct ListItemStyles {
  ListItemStyle Normal, Over, Selected, Highlighted, SelHigh;
};
struct MenuItemStyles {
  MenuItemStyle Normal, Over, Disabled, Separator;
};
struct TreeNodeStyles {
  TreeNodeStyle Normal;
};

// The records these refer to are shared: a change through one path shows
// through every other.
struct ListStyles {
  std::shared_ptr<ItemScrollerStyles> Scroller;
  std::shared_ptr<ListItemStyles> Item;
};
struct TreeStyles {
  std::shared_ptr<ListStyles> List;
  std::shared_ptr<TreeNodeStyles> Node;
  float Padlevel = 0;  // indentation per tree level
};
struct ControlFolderStyles {
  std::shared_ptr<FolderStyles> Folder;
  std::shared_ptr<TreeStyles> Tree;
};
struct MenuStyles {
  std::shared_ptr<MenuBodyStyles> Body;
  std::shared_ptr<MenuItemStyles> Item;
};

struct TableStyles {
  TableHeaderStyle Header;
  TableRowStyle RowEven, RowOdd, RowCursor, RowSel;
  TableStatusStyle Status;
  TableResizerStyle Resizer;
};

struct TabStyles {
  RectBounds IconPaddings, ImagePaddings;
  std::string IconClose;
  TabStyle Normal, Over, Focus, Disabled, Selected;
};

struct TabBarStyles {
  float SepHeight = 0;
  std::string ListButtonIcon;
  RectBounds ListButtonPaddings;
  TabBarStyle Normal, Over, Focus, Disabled;
  TabStyles Tab;
};

// Members shared with others are held by std::shared_ptr: List.Scroller is
// ItemScroller, Tree.List is List. Not copyable, so those stay its own.
struct Style {
  Style(text::Font font, text::Font icon) : Font(std::move(font)), FontIcon(std::move(icon)) {}
  Style(const Style&) = delete;
  Style& operator=(const Style&) = delete;

  ColorStyle Color;
  text::Font Font;
  text::Font FontIcon;
  LabelStyle Label;
  ButtonStyles Button;
  CheckRadioStyles CheckRadio;
  EditStyles Edit;
  ScrollBarStyles ScrollBar;
  SliderStyles Slider;
  SplitterStyles Splitter;
  WindowStyles Window;
  std::shared_ptr<ItemScrollerStyles> ItemScroller;
  ScrollerStyle Scroller;
  std::shared_ptr<ListStyles> List;
  DropDownStyles DropDown;
  FolderStyles Folder;
  TreeStyles Tree;
  ControlFolderStyles ControlFolder;
  MenuStyles Menu;
  TableStyles Table;
  ImageButtonStyles ImageButton;
  TabBarStyles TabBar;
};

// The dark style with the built-in FreeSans and Material Icons fonts; a
// damaged font aborts the program.
std::unique_ptr<Style> NewDarkStyle();

}  // namespace gui
