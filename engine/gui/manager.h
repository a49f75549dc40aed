// The GUI manager: takes the window's input events and routes them through
// the scene graph to GUI panels. Keys go to the key focus, buttons and
// scrolling to the panel under the cursor and up its parent panels, cursor
// moves also send "gui.OnCursorEnter" and "gui.OnCursorLeave" along the
// panel chains. Input no panel is offered is dispatched again on the
// manager itself, so other code can subscribe here instead of the window.
// Main thread only.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "core/dispatcher.h"
#include "core/node.h"
#include "gui/panel.h"
#include "gui/timer.h"
#include "window/window.h"

namespace gui {

constexpr const char* OnCursorEnter = "gui.OnCursorEnter";
constexpr const char* OnCursorLeave = "gui.OnCursorLeave";
constexpr const char* OnMouseDownOut = "gui.OnMouseDownOut";
constexpr const char* OnMouseUpOut = "gui.OnMouseUpOut";

class manager : public core::Dispatcher, public TimerManager {
 public:
  // Subscribes to the window's key, character, cursor, button and scroll
  // events; the window must outlive the manager.
  explicit manager(window::IWindow& win);
  // Unsubscribes from the window.
  ~manager() override;
  manager(const manager&) = delete;
  manager& operator=(const manager&) = delete;

  // The tree searched for panels; held weakly, so a scene that goes away
  // counts as none. An event being routed holds it to the end, so a
  // subscriber that drops the last owner of a root panel does not pull the
  // panel away from under the walk up its chain.
  void Set(const std::shared_ptr<core::INode>& scene) { scene_ = scene; }
  window::IWindow& Window() const { return *win_; }

  // Modal panel, key focus and cursor focus, all held weakly; null clears.
  void SetModal(const std::shared_ptr<IPanel>& panel) { modal_ = panel; }
  void SetKeyFocus(const std::shared_ptr<core::IDispatcher>& d) { keyFocus_ = d; }
  void SetCursorFocus(const std::shared_ptr<core::IDispatcher>& d) { cursorFocus_ = d; }

  // Every visible, enabled panel of the scene, depth first.
  void forEachIPanel(const std::function<void(const std::shared_ptr<IPanel>&)>& f) const;

 private:
  void onKeyboard(const std::string& name, const std::any& ev);
  void onMouse(const std::string& name, const std::any& ev);
  void onScroll(const std::string& name, const std::any& ev);
  void onCursor(const std::string& name, const std::any& ev);
  // Steps 3 and 4 of a button event: the target's chain, or a broadcast
  // when there is neither target nor modal panel.
  void sendToTarget(const std::string& name, const std::any& ev);

  window::IWindow* win_;
  std::weak_ptr<core::INode> scene_;
  std::weak_ptr<IPanel> modal_;
  // The panel under the cursor at the last cursor move.
  std::weak_ptr<IPanel> target_;
  std::weak_ptr<core::IDispatcher> keyFocus_;
  std::weak_ptr<core::IDispatcher> cursorFocus_;
  // The latest cursor event, copied: the window reuses its record.
  window::CursorEvent cev_;
};

// The process-wide manager, made on the first call over the window (which
// must exist: "need to call window.Init() first").
manager& Manager();

// Dispatches `name` on `panel` and then on its parent panels: with `all`
// false until a panel with subscribers for `name`, with `all` true on every
// one. Never on `stop` or above it; the modal panel is the last reached.
void sendAncestry(std::shared_ptr<IPanel> panel, bool all, const IPanel* stop, const IPanel* modal,
                  const std::string& name, const std::any& ev);

using PanelVisitor = std::function<void(const std::shared_ptr<IPanel>&)>;
// The panel walk: a visible panel's subtree is searched, an invisible one's
// not; `f` gets the enabled panels. Non-panel nodes are searched through
// whatever their visibility.
void traverseINode(const std::shared_ptr<core::INode>& node, const PanelVisitor& f);
void traverseIPanel(const std::shared_ptr<IPanel>& panel, const PanelVisitor& f);

}  // namespace gui
