// Which keys are down, kept from the "w.OnKeyDown" and "w.OnKeyUp" events of
// an event source (the application, which forwards to the window).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "core/dispatcher.h"
#include "window/window.h"

namespace window {

class KeyState {
 public:
  // Subscribes to `win`, which must outlive the key state.
  explicit KeyState(core::IDispatcher& win);
  // Unsubscribes, so that no event reaches a key state that is gone.
  ~KeyState();
  KeyState(const KeyState&) = delete;
  KeyState& operator=(const KeyState&) = delete;

  // Whether `k` is down; false for a key never seen.
  bool Pressed(Key k) const;

 private:
  void onKey(const std::string& name, const std::any& ev);

  core::IDispatcher& win_;
  std::unordered_map<Key, bool> states_;
};

std::unique_ptr<KeyState> NewKeyState(core::IDispatcher& win);

}  // namespace window
