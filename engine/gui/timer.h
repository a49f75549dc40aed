// Timers the GUI manager carries for widgets that want delayed or repeated
// callbacks. Nothing sets one yet; the record keeps their list and the next id.
#pragma once

#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace gui {

using TimerCallback = std::function<void(const std::any& arg)>;

class TimerManager {
 public:
  struct timeout {
    int64_t id = 0;
    std::chrono::steady_clock::time_point expire;
    std::chrono::steady_clock::duration period{};
    TimerCallback cb;
    std::any arg;
  };

  // Next id 1, no timers.
  void Initialize() {
    nextID = 1;
    timers.clear();
  }

 protected:
  int64_t nextID = 1;
  std::vector<timeout> timers;
};

}  // namespace gui
