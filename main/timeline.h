// The demo's fixed timeline: twenty scenes played one after another, and the
// rule by which the current scene gives way to the next.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace demo {

using Scene = int64_t;

// The scene a run starts with and the one that ends it.
constexpr Scene kFirstScene = 0;
constexpr Scene kLastScene = 19;

struct TimelineEntry {
  Scene scene;
  float duration;           // seconds
  const char* description;  // for the reader of this table only
};

// The built-in timeline; each entry's scene equals its index.
extern const std::array<TimelineEntry, 20> kTimeline;

// The index of the first entry showing `scene`, -1 when there is none.
int FindSceneIdx(std::span<const TimelineEntry> timeline, Scene scene);

// Which entry is current and since when. Times are seconds since the run began.
class Timeline {
 public:
  // Starts at the first entry of the first scene; First() or Last() is -1
  // when the table lacks the first or the last scene, and such a timeline
  // must not be played.
  Timeline(std::span<const TimelineEntry> entries, float start);

  const TimelineEntry& Current() const { return entries_[static_cast<size_t>(current_)]; }
  int CurrentIndex() const { return current_; }
  int First() const { return first_; }
  int Last() const { return last_; }
  float SceneStart() const { return sceneStart_; }
  // The duration of the first entry of `scene`; 0 when the table lacks it,
  // since a scene that is not played adds no time.
  float DurationOf(Scene scene) const;

  // Called after the frame at `v` has been drawn: once the scene has run
  // strictly longer than its duration, the next entry starts at `v`
  // (after the last entry comes the first again).
  void Advance(float v);

 private:
  std::span<const TimelineEntry> entries_;
  int first_;
  int last_;
  int current_;
  float sceneStart_;
};

}  // namespace demo
