// The demo's music: composed against the picture's timeline, which starts
// (music time 0) when the fade-in scene begins.
#pragma once

#include <cstdint>

#include "dsp.h"

namespace musicgen {

// Section changes, in seconds of music time. At 150 BPM every one of them
// falls on an eighth note (0.2 s).
namespace cue {
constexpr double kRip = 5.0;
constexpr double kGlow = 27.4;
constexpr double kPenrose = 30.4;
constexpr double kLanding = 34.4;
constexpr double kFractal = 44.4;
constexpr double kGreetings = 47.4;
constexpr double kEggs = 87.4;
constexpr double kHeartbeat = 89.4;
constexpr double kInfinity = 104.4;
constexpr double kLiftOff = 106.4;
constexpr double kWarp = 116.4;
constexpr double kWarpFlash = 121.6;
constexpr double kCredits = 122.4;
constexpr double kFadeOut = 132.4;
constexpr double kSilent = 139.4;
constexpr double kEnd = 142.0;
}  // namespace cue

struct RenderStats {
    double deepestGain;  // the limiter's largest reduction, 1 = none
};

// Composes and mixes the whole track; the same seed gives the same samples.
Stereo renderTrack(uint64_t seed, RenderStats* stats = nullptr);

}  // namespace musicgen
