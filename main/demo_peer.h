// Read access to a demo's state, for its tests, and for the moment player
// (frames.cpp) that the frame benchmark and the pixel test share: it
// follows the timeline to reach each moment.
#pragma once

#include "demo.h"

namespace demo {

struct DemoPeer {
  const Demo& d;

  const NimbraMaterial& nimbra() const { return *d.nimbraMat_; }
  const BloomMaterial& bloom() const { return *d.bloomMat_; }
  const WarpMaterial& warp() const { return *d.warpMat_; }
  const HeartBeatMaterial& rocks() const { return *d.rocksMat_; }
  const material::Standard& sprites() const { return *d.spriteMat_; }
  const light::Ambient& ambient() const { return *d.ambient_; }
  const light::Point& point() const { return *d.point_; }
  const camera::Camera& camera() const { return *d.camera_; }
  const text::Font& font() const { return *d.font_; }
  const TextPlane& scroller() const { return d.scroller_; }
  const TextPlane& intro() const { return d.intro_; }
  const TextPlane& credits() const { return d.credits_; }
  const std::weak_ptr<texture::Texture2D>& background() const { return d.background_; }
  const renderer::Postprocessor& post() const { return *d.post_; }
  const Timeline& timeline() const { return d.timeline_; }
  bool musicStarted() const { return d.musicStarted_; }
  std::pair<int, int> renderSize() const { return {d.width_, d.height_}; }
  const std::vector<Egg>& eggs() const { return d.eggs_; }
  Clock::time_point eggTimer() const { return d.eggTimer_; }
};

}  // namespace demo
