/*
 * Holds the built-in scene table and the Timeline that plays it. The constructor finds the first
 * and last scenes. Each Advance call after a drawn frame compares the time spent in the current
 * entry with that entry's duration and moves on, wrapping from the last scene back to the first.
 */
#include "timeline.h"

namespace demo {

const std::array<TimelineEntry, 20> kTimeline = {{
    {0, 8.0f, "QZ Presents"},
    {1, 0.1f, "everything dark again"},
    {2, 5.0f, "Fade-in effect"},
    {3, 22.4f, "Rip in spacetime, triangle grows into Nimbra"},
    {4, 1.0f, "transition fx to next scene"},
    {5, 2.0f, "Edges of Nimbra begin to glow"},
    {6, 4.0f, "An impossible triangle forms inside the Nimbra hole (shader)"},
    {7, 10.0f, "Nimbra lands on the planet"},
    {8, 1.0f, "transition fx to next scene"},
    {9, 2.0f, "Inside the Nimbra forms a 3d Nimbra Fractal (shader)"},
    {10, 40.0f, "Out of the fractal comes a greetins scroller"},
    {11, 2.0f, "transition fx to next scene"},
    {12, 15.0f, "Nimbra lays its eggs. Red heartbeat glow fx from behind rocks"},
    {13, 2.0f, "Inside the Nimbra forms an infinity trangles (shader)"},
    {14, 10.0f, "Nimbra lifts off from planet into space"},
    {15, 1.0f, "transition fx to next scene"},
    {16, 5.0f, "Nimbra goes into warp"},
    {17, 10.0f, "While warping, we see credits flashing on the screen."},
    {18, 7.0f, "Fade-out effect"},
    {19, 0.1f, "End of the story."},
}};

// A linear scan, so the first of duplicate entries wins.
int FindSceneIdx(std::span<const TimelineEntry> timeline, Scene scene) {
  for (size_t i = 0; i < timeline.size(); ++i) {
    if (timeline[i].scene == scene) return static_cast<int>(i);
  }
  return -1;
}

Timeline::Timeline(std::span<const TimelineEntry> entries, float start)
    : entries_(entries),
      first_(FindSceneIdx(entries, kFirstScene)),
      last_(FindSceneIdx(entries, kLastScene)),
      current_(first_),
      sceneStart_(start) {}

float Timeline::DurationOf(Scene scene) const {
  const int index = FindSceneIdx(entries_, scene);
  return index < 0 ? 0 : entries_[static_cast<size_t>(index)].duration;
}

void Timeline::Advance(float v) {
  // Strictly greater: with 0.25 s scenes, a frame at exactly 0.25 keeps the scene and the next
  // frame switches. Each call moves at most one entry, so even a long frame never skips a scene.
  if (v - sceneStart_ <= Current().duration) return;
  ++current_;
  // Wraps at last_ rather than at the table's end.
  if (current_ > last_) current_ = first_;
  // The next scene starts at this frame's time, not at the old scene's end, so each start falls up
  // to one frame late.
  sceneStart_ = v;
}

}  // namespace demo
