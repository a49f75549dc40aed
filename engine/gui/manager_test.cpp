#include "gui/manager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/test_helpers.h"

namespace gui {
namespace {

using Log = std::vector<std::string>;

constexpr const char* kRouted[] = {window::OnKeyDown, window::OnKeyUp,     window::OnKeyRepeat, window::OnChar,
                                   window::OnCursor,  window::OnMouseDown, window::OnMouseUp,   window::OnScroll};
constexpr const char* kGuiEvents[] = {OnCursorEnter, OnCursorLeave, OnMouseDownOut, OnMouseUpOut};

// A tree of named panels and plain nodes under a root node, with the log of
// what every panel and the manager received.
class RoutingTest : public ::testing::Test {
 protected:
  RoutingTest() : mgr(win) {
    mgr.Set(root);
    for (const char* name : kRouted) mgr.Subscribe(name, note("mgr"));
  }

  // A panel at window rectangle (x, y, w, h) and depth z under `parent`,
  // unbounded so its own position is relative to the parent's corner.
  std::shared_ptr<Panel> add(const std::string& name, core::Node& parent, float x, float y, float w, float h, float z) {
    auto p = NewPanel(w, h);
    p->SetBounded(false);
    auto* pp = dynamic_cast<Panel*>(&parent);
    const float ox = pp ? pp->Position().X : 0, oy = pp ? pp->Position().Y : 0;
    p->Node::SetPosition(x - ox, y - oy, z);
    panels[name] = p;
    parent.Add(p);
    return p;
  }
  // Logs `events` arriving at panel `name` as "name:event".
  void listen(const std::string& name, std::initializer_list<const char*> events) {
    for (const char* ev : events) panels[name]->Subscribe(ev, note(name));
  }
  core::Callback note(const std::string& who) {
    return [this, who](const std::string& ev, const std::any&) { log.push_back(who + ":" + ev); };
  }
  void moveTo(float x, float y) {
    root->UpdateMatrixWorld();
    cursor = {x, y, 0};
    win.Dispatch(window::OnCursor, &cursor);
  }
  void moveTo(std::pair<float, float> at) { moveTo(at.first, at.second); }
  // A new, empty scene for the next case of a table.
  void newScene() {
    root = core::NewNode();
    mgr.Set(root);
    mgr.SetModal(nullptr);
    panels.clear();
    log.clear();
  }
  // A holds C and D; B stands apart. Children lie nearer than their parent.
  void addTree() {
    auto a = add("A", *root, 0, 0, 100, 100, -0.98f);
    add("C", *a, 10, 10, 20, 20, -0.99f);
    add("D", *a, 50, 10, 20, 20, -0.99f);
    add("B", *root, 200, 0, 100, 100, -0.98f);
    for (const auto& [name, p] : panels) listen(name, {OnCursorEnter, OnCursorLeave});
  }

  testing::FakeWindow win;
  manager mgr;
  std::shared_ptr<core::Node> root = core::NewNode();
  std::map<std::string, std::shared_ptr<Panel>> panels;
  window::CursorEvent cursor;
  window::MouseEvent mouse;
  Log log;
};

TEST_F(RoutingTest, PlainSceneBroadcastsEveryEventOnce) {
  root->Add(core::NewNode());
  for (const char* name : kRouted) win.Dispatch(name, &cursor);
  Log want;
  for (const char* name : kRouted) want.push_back(std::string("mgr:") + name);
  EXPECT_EQ(log, want);
}

TEST_F(RoutingTest, NoSceneBroadcasts) {
  mgr.Set(nullptr);
  add("A", *root, 0, 0, 100, 100, -0.5f);
  listen("A", {window::OnCursor});
  moveTo(10, 10);
  EXPECT_EQ(log, Log{"mgr:w.OnCursor"});
}

class TreeTest : public RoutingTest {
 protected:
  TreeTest() { addTree(); }
};

// Points in the tree's panels and outside all of them.
constexpr std::pair<float, float> kNone{500, 500}, kInA{90, 90}, kInC{15, 15}, kInD{55, 15}, kInB{250, 50};

// Enter and Leave go up the chains as far as the panel both share. While a
// modal panel is up (it comes up with the pointer on the first panel), a
// panel outside it is not told the pointer left or entered it, and the news
// goes no higher than the modal panel.
TEST_F(RoutingTest, EnterAndLeaveFollowTheChains) {
  struct Case {
    const char* path;
    const char* modal;
    std::pair<float, float> from, to;
    Log want;
  };
  const Case cases[] = {
      {"none->C", nullptr, kNone, kInC, {"C:gui.OnCursorEnter", "A:gui.OnCursorEnter"}},
      {"A->C", nullptr, kInA, kInC, {"C:gui.OnCursorEnter"}},
      {"C->A", nullptr, kInC, kInA, {"C:gui.OnCursorLeave"}},
      {"C->D", nullptr, kInC, kInD, {"C:gui.OnCursorLeave", "D:gui.OnCursorEnter"}},
      {"C->B", nullptr, kInC, kInB, {"C:gui.OnCursorLeave", "A:gui.OnCursorLeave", "B:gui.OnCursorEnter"}},
      {"C->none", nullptr, kInC, kNone, {"C:gui.OnCursorLeave", "A:gui.OnCursorLeave", "mgr:w.OnCursor"}},
      {"C->C", nullptr, kInC, {16, 16}, {}},
      {"C->none, modal C", "C", kInC, kNone, {"C:gui.OnCursorLeave"}},  // not A, and nothing broadcast
      {"C->B, modal C", "C", kInC, kInB, {"C:gui.OnCursorLeave"}},      // B, outside, is not entered
      {"C->B, modal A", "A", kInC, kInB, {"C:gui.OnCursorLeave", "A:gui.OnCursorLeave"}},
      {"C->D, modal A", "A", kInC, kInD, {"C:gui.OnCursorLeave", "D:gui.OnCursorEnter"}},
      {"B->none, modal A", "A", kInB, kNone, {}},
      {"B->C, modal A", "A", kInB, kInC, {"C:gui.OnCursorEnter", "A:gui.OnCursorEnter"}},
      {"C->D, modal D", "D", kInC, kInD, {"D:gui.OnCursorEnter"}},
  };
  for (const Case& c : cases) {
    newScene();
    addTree();
    moveTo(c.from);
    if (c.modal) mgr.SetModal(panels[c.modal]);
    log.clear();
    moveTo(c.to);
    EXPECT_EQ(log, c.want) << c.path;
  }
}

TEST_F(TreeTest, CursorEventBubblesToFirstSubscriber) {
  listen("A", {window::OnCursor});
  moveTo(15, 15);
  EXPECT_EQ(log, (Log{"C:gui.OnCursorEnter", "A:gui.OnCursorEnter", "A:w.OnCursor"}));
  log.clear();
  listen("C", {window::OnCursor});
  moveTo(16, 16);
  EXPECT_EQ(log, Log{"C:w.OnCursor"});
}

TEST_F(TreeTest, ButtonsGoToTargetChainAfterOutNotices) {
  for (const char* p : {"A", "B", "D"}) listen(p, {OnMouseDownOut, OnMouseUpOut});
  listen("A", {window::OnMouseDown});
  moveTo(15, 15);
  log.clear();
  win.Dispatch(window::OnMouseDown, &mouse);
  EXPECT_EQ(log, (Log{"D:gui.OnMouseDownOut", "B:gui.OnMouseDownOut", "A:w.OnMouseDown"}));
  log.clear();
  // No panel of the chain subscribes: the event is not broadcast either.
  win.Dispatch(window::OnMouseUp, &mouse);
  EXPECT_EQ(log, (Log{"D:gui.OnMouseUpOut", "B:gui.OnMouseUpOut"}));
}

// Scrolling goes to the panel the last cursor move found and up its chain
// to the first panel that subscribes to it; no other panel hears of it.
TEST_F(RoutingTest, ScrollGoesUpFromThePanelUnderThePointer) {
  struct Case {
    const char* what;
    std::pair<float, float> at;
    std::vector<const char*> takers;  // the panels subscribed to scrolling
    const char* modal;
    Log want;
  };
  const Case cases[] = {
      {"C takes it", kInC, {"A", "C"}, nullptr, {"C:w.OnScroll"}},
      {"up from C to A", kInC, {"A", "B"}, nullptr, {"A:w.OnScroll"}},
      {"B takes it", kInB, {"A", "B", "C"}, nullptr, {"B:w.OnScroll"}},
      {"no taker in C's chain: dropped", kInC, {"B", "D"}, nullptr, {}},
      {"over no panel: broadcast", kNone, {"A", "B", "C"}, nullptr, {"mgr:w.OnScroll"}},
      {"modal C ends the chain", kInC, {"A"}, "C", {}},
      {"modal A lets C's chain through", kInC, {"A"}, "A", {"A:w.OnScroll"}},
      {"B lies outside modal A", kInB, {"A", "B"}, "A", {}},
      {"over no panel, a modal one up", kNone, {"A"}, "A", {}},
  };
  window::ScrollEvent scroll;
  for (const Case& c : cases) {
    newScene();
    addTree();
    for (const auto& [name, p] : panels) listen(name, {OnMouseDownOut, OnMouseUpOut});
    for (const char* t : c.takers) listen(t, {window::OnScroll});
    moveTo(c.at);
    if (c.modal) mgr.SetModal(panels[c.modal]);
    log.clear();
    win.Dispatch(window::OnScroll, &scroll);
    EXPECT_EQ(log, c.want) << c.what;
  }
}

// The pointer is not looked for again: the panel found at the last cursor
// move takes the scrolling even when it has moved away since, until the
// scene goes.
TEST_F(TreeTest, ScrollKeepsTheTargetOfTheLastCursorMove) {
  listen("C", {window::OnScroll});
  moveTo(kInC);
  panels["C"]->Node::SetPosition(60, 60, -0.99f);
  root->UpdateMatrixWorld();
  log.clear();
  window::ScrollEvent scroll;
  win.Dispatch(window::OnScroll, &scroll);
  mgr.Set(nullptr);
  win.Dispatch(window::OnScroll, &scroll);
  EXPECT_EQ(log, (Log{"C:w.OnScroll", "mgr:w.OnScroll"}));
}

TEST_F(TreeTest, ScrollWithoutTargetIsBroadcast) {
  listen("A", {window::OnScroll});
  moveTo(500, 500);
  log.clear();
  window::ScrollEvent scroll;
  win.Dispatch(window::OnScroll, &scroll);
  moveTo(90, 90);
  win.Dispatch(window::OnScroll, &scroll);
  EXPECT_EQ(log, (Log{"mgr:w.OnScroll", "A:gui.OnCursorEnter", "A:w.OnScroll"}));
}

TEST_F(RoutingTest, HitTestPicksSmallestZThenFirstInWalk) {
  struct Case {
    float z1, z2;
    const char* want;
  };
  for (const Case& c : {Case{-0.98f, -0.99f, "P2"}, Case{-0.99f, -0.98f, "P1"}, Case{-0.5f, -0.5f, "P1"}}) {
    newScene();
    add("P1", *root, 0, 0, 100, 100, c.z1);
    add("P2", *root, 0, 0, 100, 100, c.z2);
    for (const char* p : {"P1", "P2"}) listen(p, {window::OnCursor});
    moveTo(50, 50);
    EXPECT_EQ(log, Log{std::string(c.want) + ":w.OnCursor"}) << c.z1 << " " << c.z2;
  }
}

TEST_F(TreeTest, DisabledAndInvisiblePanels) {
  for (const char* p : {"A", "C"}) listen(p, {window::OnCursor, OnMouseDownOut});
  // Disabled: never the target nor told of outside clicks; its children still
  // count.
  panels["A"]->SetEnabled(false);
  moveTo(90, 90);
  EXPECT_EQ(log, (Log{"mgr:w.OnCursor"}));
  log.clear();
  moveTo(15, 15);
  EXPECT_EQ(log, (Log{"C:gui.OnCursorEnter", "A:gui.OnCursorEnter", "C:w.OnCursor"}));
  log.clear();
  moveTo(500, 500);
  win.Dispatch(window::OnMouseDown, &mouse);
  EXPECT_EQ(log, (Log{"C:gui.OnCursorLeave", "A:gui.OnCursorLeave", "mgr:w.OnCursor", "C:gui.OnMouseDownOut",
                      "mgr:w.OnMouseDown"}));
  log.clear();
  // Invisible: the whole subtree is gone from the walk.
  panels["A"]->SetEnabled(true);
  panels["A"]->SetVisible(false);
  moveTo(15, 15);
  EXPECT_EQ(log, (Log{"mgr:w.OnCursor"}));
}

TEST_F(RoutingTest, InvisiblePlainNodeDoesNotHideItsPanels) {
  auto hidden = core::NewNode();
  hidden->SetVisible(false);
  root->Add(hidden);
  add("P", *hidden, 0, 0, 100, 100, -0.5f);
  listen("P", {window::OnCursor});
  moveTo(50, 50);
  EXPECT_EQ(log, Log{"P:w.OnCursor"});
}

TEST_F(RoutingTest, ScenePanelIsInTheChain) {
  auto top = NewPanel(100, 100);
  mgr.Set(top);
  auto child = NewPanel(10, 10);
  child->SetPositionZ(-0.5f);
  top->Add(child);
  top->Subscribe(OnCursorEnter, note("top"));
  child->Subscribe(OnCursorEnter, note("child"));
  top->UpdateMatrixWorld();
  cursor = {5, 5, 0};
  win.Dispatch(window::OnCursor, &cursor);
  EXPECT_EQ(log, (Log{"child:gui.OnCursorEnter", "top:gui.OnCursorEnter"}));
}

TEST_F(TreeTest, KeysGoToKeyFocusOrAreBroadcast) {
  listen("C", {window::OnKeyDown});
  window::KeyEvent key;
  win.Dispatch(window::OnKeyDown, &key);
  mgr.SetKeyFocus(panels["C"]);
  win.Dispatch(window::OnKeyDown, &key);
  // A modal panel outside the focus's chain blocks keys.
  mgr.SetModal(panels["B"]);
  win.Dispatch(window::OnKeyDown, &key);
  mgr.SetModal(panels["A"]);
  win.Dispatch(window::OnKeyDown, &key);
  EXPECT_EQ(log, (Log{"mgr:w.OnKeyDown", "C:w.OnKeyDown", "C:w.OnKeyDown"}));
}

TEST_F(TreeTest, ModalPanelEndsTheChainAndFencesInput) {
  listen("A", {window::OnCursor});
  listen("C", {window::OnCursor});
  mgr.SetModal(panels["C"]);
  moveTo(90, 90);  // A lies outside the modal panel: no Enter, no event
  EXPECT_EQ(log, Log{});
  moveTo(15, 15);
  EXPECT_EQ(log, (Log{"C:gui.OnCursorEnter", "C:w.OnCursor"}));
}

TEST_F(TreeTest, CursorFocusBypassesHitTesting) {
  auto focus = std::make_shared<core::Dispatcher>();
  focus->Subscribe(window::OnCursor, note("focus"));
  mgr.SetCursorFocus(focus);
  moveTo(15, 15);
  EXPECT_EQ(log, Log{"focus:w.OnCursor"});
}

TEST_F(TreeTest, TargetDestroyedBySubscriberIsForgotten) {
  panels["C"]->Subscribe(OnCursorEnter, [this](const std::string&, const std::any&) {
    panels["A"]->Remove(panels["C"].get());
    panels.erase("C");
  });
  moveTo(15, 15);  // C left the tree during its Enter: A never heard of it
  moveTo(90, 90);
  moveTo(500, 500);
  EXPECT_EQ(log, (Log{"C:gui.OnCursorEnter", "A:gui.OnCursorEnter", "A:gui.OnCursorLeave", "mgr:w.OnCursor"}));
}

// The scene root is the panel itself and the test its only owner; a
// subscriber of its Enter or Leave drops it while the event walks up from
// the child.
TEST_F(RoutingTest, SceneRootPanelDroppedByASubscriberLivesToTheEndOfTheEvent) {
  struct Case {
    const char* event;
    std::pair<float, float> from, to;
    Log want;
  };
  const Case cases[] = {
      {OnCursorEnter, {500, 500}, {5, 5}, {"child:gui.OnCursorEnter", "top:gui.OnCursorEnter", "child:w.OnCursor"}},
      {OnCursorLeave, {5, 5}, {500, 500}, {"child:gui.OnCursorLeave", "top:gui.OnCursorLeave", "mgr:w.OnCursor"}},
  };
  for (const Case& c : cases) {
    auto top = NewPanel(100, 100);
    mgr.Set(top);
    auto child = NewPanel(10, 10);
    child->SetPositionZ(-0.5f);
    top->Add(child);
    for (const char* name : {OnCursorEnter, OnCursorLeave, window::OnCursor}) child->Subscribe(name, note("child"));
    top->Subscribe(c.event, note("top"));
    top->Subscribe(c.event, [&top](const std::string&, const std::any&) { top.reset(); });
    const std::weak_ptr<Panel> watch = top;
    top->UpdateMatrixWorld();
    cursor = {c.from.first, c.from.second, 0};
    win.Dispatch(window::OnCursor, &cursor);
    log.clear();
    cursor = {c.to.first, c.to.second, 0};
    win.Dispatch(window::OnCursor, &cursor);
    EXPECT_EQ(log, c.want) << c.event;
    EXPECT_TRUE(watch.expired()) << c.event << ": let go once the event is done";
  }
}

TEST(ManagerTest, UnsubscribesFromTheWindowWhenItGoes) {
  testing::FakeWindow win;
  auto counter = [](int& n) { return [&n](const std::string&, const std::any&) { ++n; }; };
  int others = 0;
  for (const char* name : kRouted) win.Subscribe(name, counter(others));
  auto mgr = std::make_unique<manager>(win);
  int broadcast = 0;
  for (const char* name : kRouted) mgr->Subscribe(name, counter(broadcast));
  window::CursorEvent cursor;
  for (const char* name : kRouted) EXPECT_EQ(win.Dispatch(name, &cursor), 2) << name;
  EXPECT_EQ(broadcast, 8);
  mgr.reset();
  for (const char* name : kRouted) EXPECT_EQ(win.Dispatch(name, &cursor), 1) << name;
  EXPECT_EQ(others, 16) << "the window's other subscribers stay";
}

TEST(ManagerDeathTest, CursorEventOfAnotherKindIsFatal) {
  testing::FakeWindow win;
  manager mgr(win);
  auto root = core::NewNode();
  mgr.Set(root);
  window::MouseEvent wrong;
  EXPECT_DEATH(win.Dispatch(window::OnCursor, &wrong), "CursorEvent");
}

TEST(ManagerDeathTest, NeedsTheWindow) { EXPECT_DEATH(Manager(), "need to call window.Init\\(\\) first"); }

TEST_F(RoutingTest, GuiEventNamesAreNotSentWithoutPanels) {
  for (const char* name : kGuiEvents) mgr.Subscribe(name, note("mgr"));
  moveTo(1, 1);
  win.Dispatch(window::OnMouseDown, &mouse);
  EXPECT_EQ(log, (Log{"mgr:w.OnCursor", "mgr:w.OnMouseDown"}));
}

}  // namespace
}  // namespace gui
