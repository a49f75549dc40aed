// The demo played on a fixed clock to chosen moments of every scene, as the
// frame benchmark times them and the pixel test compares their pictures.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "demo.h"
#include "gls/gls.h"
#include "image/rgba.h"
#include "util/result.h"

namespace demo {

struct Moment {
  Scene scene;
  float sceneTime;  // W, seconds into the scene
};

// One moment per scene, four in the warp's phases (stars, tunnel, flash, star
// field). The intro's and the credits' moments fall where a line shows at full
// white: at half a line's quarter it would be black.
inline constexpr std::array<Moment, 23> kMoments = {{
    {0, 1},    {1, 0.05f}, {2, 2.5f},   {3, 11.2f}, {4, 0.5f},   {5, 1},     {6, 2},      {7, 5},
    {8, 0.5f}, {9, 1},     {10, 20},    {11, 1},    {12, 7.5f},  {13, 1},    {14, 5},     {15, 0.5f},
    {16, 1},   {16, 3.2f}, {16, 4.35f}, {16, 4.8f}, {17, 6.25f}, {18, 3.5f}, {19, 0.05f},
}};

// The file of moment i's picture in a dump: "moment-07.png".
std::string MomentFile(size_t i);

// The demo on a clock that stands still, each frame drawn at a chosen time,
// its off-screen target of the window's size. The eggs fall where the
// demo's generator puts them: they stay hidden, so that two builds'
// pictures compare.
class MomentPlayer {
  struct Private {};

 public:
  // `options`' clock and target size are the player's; `hide`: indices of
  // scene children kept hidden, in the order they joined the scene (an
  // error names one the scene does not have).
  static util::Result<std::unique_ptr<MomentPlayer>> New(app::Application& a, Options options,
                                                         std::vector<size_t> hide = {});
  MomentPlayer(Private, app::Application& a, std::unique_ptr<Demo> demo, Clock::time_point t0,
               std::vector<size_t> hide);
  MomentPlayer(const MomentPlayer&) = delete;
  MomentPlayer& operator=(const MomentPlayer&) = delete;

  // Plays on to kMoments[i] and draws it: one frame ends each earlier entry
  // of the demo's timeline just after its duration, as the timeline's rule
  // has it, until the moment's scene is current (or a later one, when the
  // timeline lacks it). Moments go in ascending order.
  void Enter(size_t i);
  // The current moment's frame once more, finished.
  void Draw();
  // The window's picture of the last frame, rows from the top; its alpha is
  // whatever the window holds.
  image::RGBA Picture() const;
  const gls::Stats& Stats() const { return app_.Gls().Stats(); }
  // The demo played, for tests that read its state.
  const Demo& Played() const { return *demo_; }

 private:
  void frame(double v);

  app::Application& app_;
  std::unique_ptr<Demo> demo_;
  Clock::time_point t0_;
  std::vector<size_t> hide_;
  size_t built_;      // scene children before the first frame
  double start_ = 0;  // of the current scene, as the timeline sets it
  double v_ = 0;      // the current moment's time
};

// How two pictures of one size differ in their colour channels.
struct Difference {
  int most = 0;       // the largest channel difference, of 255
  size_t beyond = 0;  // pixels with a channel difference above the tolerance
};
Difference Compare(const image::RGBA& a, const image::RGBA& b, int tolerance);

}  // namespace demo
