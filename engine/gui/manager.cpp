/*
 * Routes window input to GUI panels. Each cursor move picks the visible, enabled panel under the
 * pointer with the lowest Z as target_, sending leave and enter events up the affected parent
 * chains. Mouse and scroll events then go to that target and up its ancestors until a Dispatch
 * returns a nonzero count. A cursor focus takes every cursor move and a key focus every key, while
 * a modal panel confines delivery to itself and its descendants. Without a scene, events go to the
 * manager's own subscribers.
 */
#include "gui/manager.h"

#include "util/panic.h"

namespace gui {

namespace {

// A strong reference to a node from its parent's child list, so that a
// panel stays alive while it is dispatched on. The scene root is held by the
// handler that routes the event, so it gets a reference that owns nothing.
std::shared_ptr<core::INode> owned(core::INode& node) {
  if (const core::INode* parent = node.Parent()) {
    for (const auto& child : parent->Children()) {
      if (child.get() == &node) return child;
    }
  }
  // A root, or a node missing from its parent's list, gets an aliasing pointer with an empty
  // owner: it points at the node but keeps nothing alive.
  return std::shared_ptr<core::INode>(std::shared_ptr<void>(), &node);
}

std::shared_ptr<IPanel> parentPanel(IPanel& panel) {
  core::INode* parent = panel.GetINode().Parent();
  // A parent that is not a panel gives null, which ends sendAncestry's walk.
  return parent ? std::dynamic_pointer_cast<IPanel>(owned(*parent)) : nullptr;
}

// Whether `a` is `b` or one of its ancestors.
bool isAncestorOf(IPanel& a, IPanel& b) { return a.GetINode().IsAncestorOf(&b.GetINode()); }

}  // namespace

manager::manager(window::IWindow& win) : win_(&win) {
  Dispatcher::Initialize();
  TimerManager::Initialize();
  auto handler = [this](void (manager::*h)(const std::string&, const std::any&)) {
    return [this, h](const std::string& name, const std::any& ev) { (this->*h)(name, ev); };
  };
  for (const char* name : {window::OnKeyUp, window::OnKeyDown, window::OnKeyRepeat, window::OnChar}) {
    win.SubscribeID(name, this, handler(&manager::onKeyboard));
  }
  win.SubscribeID(window::OnCursor, this, handler(&manager::onCursor));
  win.SubscribeID(window::OnMouseUp, this, handler(&manager::onMouse));
  win.SubscribeID(window::OnMouseDown, this, handler(&manager::onMouse));
  win.SubscribeID(window::OnScroll, this, handler(&manager::onScroll));
}

manager::~manager() { win_->UnsubscribeAllID(this); }

manager& Manager() {
  static manager instance(window::Get());
  return instance;
}

void manager::forEachIPanel(const PanelVisitor& f) const {
  if (auto scene = scene_.lock()) traverseINode(scene, f);
}

void traverseINode(const std::shared_ptr<core::INode>& node, const PanelVisitor& f) {
  if (auto panel = std::dynamic_pointer_cast<IPanel>(node)) {
    traverseIPanel(panel, f);
    return;
  }
  // A copy: a visitor may change the tree.
  const core::INode::ChildList children = node->Children();
  for (const auto& child : children) traverseINode(child, f);
}

void traverseIPanel(const std::shared_ptr<IPanel>& panel, const PanelVisitor& f) {
  core::INode& node = panel->GetINode();
  // An invisible panel hides its whole subtree, while a disabled one is skipped but its children
  // are still visited.
  if (!node.Visible()) return;
  if (panel->Enabled()) f(panel);
  const core::INode::ChildList children = node.Children();
  for (const auto& child : children) {
    // Every child of a panel should be a panel; anything else is searched like
    // the scene.
    traverseINode(child, f);
  }
}

void sendAncestry(std::shared_ptr<IPanel> panel, bool all, const IPanel* stop, const IPanel* modal,
                  const std::string& name, const std::any& ev) {
  while (panel) {
    // stop itself gets nothing; modal gets the event and then ends the walk.
    if (stop && panel.get() == stop) return;
    const int n = panel->GetINode().Dispatch(name, ev);
    if (modal && panel.get() == modal) return;
    if (!all && n > 0) return;
    panel = parentPanel(*panel);
  }
}

void manager::onKeyboard(const std::string& name, const std::any& ev) {
  auto focus = keyFocus_.lock();
  if (!focus) {
    Dispatch(name, ev);
    return;
  }
  auto modal = modal_.lock();
  if (!modal) {
    focus->Dispatch(name, ev);
    return;
  }
  auto* panel = dynamic_cast<IPanel*>(focus.get());
  // With a modal panel, keys reach the focus only if it is a panel inside the modal; otherwise
  // they are dropped.
  if (panel && isAncestorOf(*modal, *panel)) focus->Dispatch(name, ev);
}

void manager::sendToTarget(const std::string& name, const std::any& ev) {
  auto target = target_.lock();
  auto modal = modal_.lock();
  if (target) {
    // Even when no panel of the target's chain subscribes, nothing is
    // broadcast.
    if (modal && !isAncestorOf(*modal, *target)) return;
    sendAncestry(target, false, nullptr, modal.get(), name, ev);
  } else if (!modal) {
    Dispatch(name, ev);
  }
}

void manager::onMouse(const std::string& name, const std::any& ev) {
  const auto scene = scene_.lock();  // held to the end: see Set
  if (!scene) {
    Dispatch(name, ev);
    return;
  }
  // Any name other than OnMouseUp takes the down variant; with no target, every visited panel
  // receives it.
  const std::string out = name == window::OnMouseUp ? OnMouseUpOut : OnMouseDownOut;
  auto target = target_.lock();
  forEachIPanel([&](const std::shared_ptr<IPanel>& panel) {
    if (!target || !isAncestorOf(*panel, *target)) panel->GetINode().Dispatch(out, ev);
  });
  sendToTarget(name, ev);
}

void manager::onScroll(const std::string& name, const std::any& ev) {
  const auto scene = scene_.lock();
  if (!scene) {
    Dispatch(name, ev);
    return;
  }
  sendToTarget(name, ev);
}

void manager::onCursor(const std::string& name, const std::any& ev) {
  if (auto focus = cursorFocus_.lock()) {
    focus->Dispatch(name, ev);
    return;
  }
  const auto scene = scene_.lock();
  if (!scene) {
    Dispatch(name, ev);
    return;
  }
  const auto* cev = std::any_cast<window::CursorEvent*>(&ev);
  // Anything but a non-null CursorEvent* aborts; the copy in cev_ keeps the last position.
  if (!cev || !*cev) util::Panic("gui: cursor event without a CursorEvent");
  cev_ = **cev;

  auto old = target_.lock();
  std::shared_ptr<IPanel> hit;
  forEachIPanel([&](const std::shared_ptr<IPanel>& panel) {
    if (!panel->InsideBorders(cev_.Xpos, cev_.Ypos)) return;
    // Smaller Z wins; on a tie, the panel met first in traversal stays.
    if (!hit || panel->GetINode().Position().Z < hit->GetPanel().Position().Z) hit = panel;
  });
  target_ = hit;

  if (hit != old) {
    auto modal = modal_.lock();
    const IPanel* common = nullptr;
    // If the lowest common ancestor is not a panel, common stays null and both chains run to their
    // top panel.
    if (hit && old) common = dynamic_cast<IPanel*>(hit->GetINode().LowestCommonAncestor(&old->GetINode()));
    // For example, moving from button B onto its parent panel P sends leave up from B until the
    // common ancestor, and no enter, since P is an ancestor of B.
    if (old && (!hit || !isAncestorOf(*old, *hit)) && (!modal || isAncestorOf(*modal, *old))) {
      sendAncestry(old, true, common, modal.get(), OnCursorLeave, ev);
    }
    if (hit && (!old || !isAncestorOf(*hit, *old)) && (!modal || isAncestorOf(*modal, *hit))) {
      sendAncestry(hit, true, common, modal.get(), OnCursorEnter, ev);
    }
  }
  sendToTarget(name, ev);
}

}  // namespace gui
