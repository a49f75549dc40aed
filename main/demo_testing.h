// A demo on the shared display, driven frame by frame from a fake clock with
// music that only counts, for the tests of its timeline.
#pragma once

#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "app/app.h"
#include "demo.h"
#include "demo_data.h"
#include "demo_peer.h"

namespace demo {

class FakeMusic final : public Music {
 public:
  explicit FakeMusic(util::Status result = {}) : result_(std::move(result)) {}
  util::Status Play() override {
    ++plays;
    return result_;
  }
  void Stop() override { ++stops; }

  int plays = 0;
  int stops = 0;

 private:
  util::Status result_;
};

// The window's close flag, which Exit sets.
inline bool ExitRequested() { return glfwWindowShouldClose(glfwGetCurrentContext()) == GLFW_TRUE; }
inline void ClearExit() { glfwSetWindowShouldClose(glfwGetCurrentContext(), GLFW_FALSE); }

// The window of the process; small, so that the final pass is cheap.
inline app::Application& TestApp() { return app::App(320, 180, "Orvalis"); }

class DrivenDemo {
 public:
  // Times on this grid (seconds) are exact in nanoseconds, doubles and the demo's floats.
  static constexpr double kGrid = 1.0 / 512;

  explicit DrivenDemo(Options options = {}, util::Status playResult = {})
      : music(std::make_shared<FakeMusic>(std::move(playResult))) {
    options.now = [this] { return now; };
    options.targetWidth = 64;
    options.targetHeight = 36;
    if (!options.seed) options.seed = 1;
    options.music = music;
    auto d = Demo::New(TestApp(), data::Store(), options);
    if (!d.ok()) {
      ADD_FAILURE() << d.error().message;
      return;
    }
    demo_ = std::move(d.value());
    ClearExit();
  }

  bool ok() const { return demo_ != nullptr; }
  DemoPeer peer() const { return {*demo_}; }
  Demo& demo() const { return *demo_; }

  // One frame `v` seconds after the start.
  void FrameAt(double v) {
    now = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(v));
    demo_->Frame(now);
  }
  double SceneStart() const { return peer().timeline().SceneStart(); }
  Scene CurrentScene() const { return peer().timeline().Current().scene; }
  // A frame `w` seconds into the current scene.
  void FrameIn(double w) { FrameAt(SceneStart() + w); }
  // Ends scenes, each with one frame at the first grid time past its
  // duration, until `scene` is current.
  void GoTo(Scene scene) {
    for (int guard = 0; CurrentScene() != scene && guard < 100; ++guard) {
      const double d = peer().timeline().Current().duration;
      FrameIn((std::floor(d / kGrid) + 1) * kGrid);
    }
    ASSERT_EQ(CurrentScene(), scene);
  }

  const Clock::time_point t0 = Clock::now();
  Clock::time_point now = t0;
  std::shared_ptr<FakeMusic> music;

 private:
  std::unique_ptr<Demo> demo_;
};

}  // namespace demo
