// A window that is only a dispatcher, for driving the GUI without a display.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>

#include "core/dispatcher.h"
#include "window/window.h"

namespace gui::testing {

class FakeWindow : public core::Dispatcher, public window::IWindow {
 public:
  util::Result<window::Cursor> CreateCursor(const std::string&, int, int) override { return window::Cursor{8}; }
  void Destroy() override {}
  void DisposeAllCustomCursors() override {}
  bool FullScreen() const override { return false; }
  std::pair<int, int> GetFramebufferSize() const override { return {1920, 1080}; }
  std::pair<double, double> GetScale() const override { return scale; }
  std::pair<int, int> GetSize() const override { return {1920, 1080}; }
  gls::GLS& Gls() override { std::abort(); }  // the GUI logic needs no GL
  void SetCursor(window::Cursor) override {}
  void SetFullScreen(bool) override {}

  std::pair<double, double> scale{1, 1};
};

}  // namespace gui::testing
