/*
 * Plays a demo whose clock stands still: New builds it and checks the hidden indices, Enter walks
 * the timeline scene by scene to a moment, Draw repeats that frame, Picture reads the window back
 * top row first, and Compare measures how two such pictures differ per pixel.
 */
#include "frames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>

#include "demo_data.h"
#include "demo_peer.h"
#include "gls/glapi.h"

namespace demo {

std::string MomentFile(size_t i) {
  char name[32];
  std::snprintf(name, sizeof name, "moment-%02zu.png", i);
  return name;
}

util::Result<std::unique_ptr<MomentPlayer>> MomentPlayer::New(app::Application& a, Options options,
                                                              std::vector<size_t> hide) {
  const Clock::time_point t0 = Clock::now();
  options.now = [t0] { return t0; };
  std::tie(options.targetWidth, options.targetHeight) = a.GetSize();
  auto d = Demo::New(a, data::Store(), options);
  if (!d.ok()) return d.error();
  const size_t children = d.value()->SceneNode().Children().size();
  for (size_t i : hide) {
    // Checked here because frame indexes the children with these values unchecked.
    if (i >= children) return util::Errorf("frames: no scene child %zu to hide: the scene has %zu", i, children);
  }
  return std::make_unique<MomentPlayer>(Private{}, a, std::move(d.value()), t0, std::move(hide));
}

MomentPlayer::MomentPlayer(Private, app::Application& a, std::unique_ptr<Demo> demo, Clock::time_point t0,
                           std::vector<size_t> hide)
    : app_(a), demo_(std::move(demo)), t0_(t0), hide_(std::move(hide)), built_(demo_->SceneNode().Children().size()) {}

void MomentPlayer::frame(double v) {
  demo_->Frame(t0_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(v)));
  const auto& children = demo_->SceneNode().Children();
  // Children that join the scene after construction (from index built_ on) are hidden every frame,
  // along with the chosen ones.
  for (size_t i = built_; i < children.size(); ++i) children[i]->SetVisible(false);
  for (size_t i : hide_) children[i]->SetVisible(false);
  gls::glFinish();
}

void MomentPlayer::Enter(size_t i) {
  const Moment& m = kMoments.at(i);
  const Timeline& timeline = DemoPeer{*demo_}.timeline();
  while (timeline.Current().scene < m.scene) {
    // A frame 1 ms past the current entry's duration ends it, and that time becomes the next
    // scene's start.
    const double end = start_ + timeline.Current().duration + 0.001;
    frame(end);
    start_ = end;
  }
  v_ = start_ + m.sceneTime;
  frame(v_);
}

void MomentPlayer::Draw() { frame(v_); }

image::RGBA MomentPlayer::Picture() const {
  const auto [width, height] = app_.GetSize();
  image::RGBA bottomUp(width, height), picture(width, height);
  gls::glPixelStorei(GL_PACK_ALIGNMENT, 1);
  gls::glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.Pix().data());
  const size_t row = static_cast<size_t>(picture.Stride());
  // glReadPixels gives the bottom row first, so rows are copied in reverse: with height 144,
  // picture row 0 comes from row 143.
  for (int y = 0; y < height; ++y)
    std::memcpy(picture.Pix().data() + static_cast<size_t>(y) * row,
                bottomUp.Pix().data() + static_cast<size_t>(height - 1 - y) * row, row);
  return picture;
}

Difference Compare(const image::RGBA& a, const image::RGBA& b, int tolerance) {
  Difference d;
  const auto pa = a.Pix(), pb = b.Pix();
  // Only the first three channels count, and only the bytes both pictures share; with tolerance 0,
  // any difference counts a pixel in beyond.
  for (size_t k = 0; k + 3 < std::min(pa.size(), pb.size()); k += 4) {
    int most = 0;
    for (size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(pa[k + c] - pb[k + c]));
    d.most = std::max(d.most, most);
    d.beyond += most > tolerance;
  }
  return d;
}

}  // namespace demo
