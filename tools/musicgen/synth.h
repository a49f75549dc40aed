// The instruments: each call renders one note or hit into the mix buses.
#pragma once

#include <utility>
#include <vector>

#include "dsp.h"

namespace musicgen {

// How much of a sound goes to the dry mix and to the two effect sends.
struct Sends {
    double dry = 1.0, reverb = 0.0, delay = 0.0;
};

// Piecewise-linear automation over track time; constant beyond its ends.
class Curve {
public:
    Curve(std::initializer_list<std::pair<double, double>> points) : pts_(points) {}
    double at(double t) const;

private:
    std::vector<std::pair<double, double>> pts_;
};

struct Mix {
    explicit Mix(double seconds, uint64_t seed);
    size_t frames;
    // Pads and bass are filtered and ducked as groups before the mix-down;
    // everything else goes straight to `dry` and the sends.
    Stereo pad, bass, dry, reverbSend, delaySend;
    std::vector<double> kickTimes;  // drives the side-chain ducking
    Rng rng;

    // Adds a mono sound that starts at `start` seconds.
    void put(const std::vector<double>& mono, double start, double pan, Sends s);
    // Adds a stereo sound to the dry mix and the sends.
    void putStereo(const std::vector<double>& l, const std::vector<double>& r, double start, Sends s);
};

// Sustained chord of detuned saws, spread across the stereo field.
void padChord(Mix& m, double start, double hold, const std::vector<int>& notes, double level);
// Saw-and-sine bass with a plucked filter; `bright` scales the filter sweep.
void bassNote(Mix& m, double start, double hold, int note, double level, double bright);
// Short plucked saw note; `bright` is the filter's peak cutoff in Hz.
void pluck(Mix& m, double start, int note, double level, double pan, double bright, Sends s);
// Singing lead with a delayed vibrato.
void leadNote(Mix& m, double start, double hold, int note, double level, Sends s);

void kick(Mix& m, double t, double level);
// A lub-dub pair of soft, low thumps.
void heartbeat(Mix& m, double t, double level);
void snare(Mix& m, double t, double level);
void hat(Mix& m, double t, double level, bool open);
void crash(Mix& m, double t, double level);
void tom(Mix& m, double t, double level, double hz);
// Noise sweep rising from `start` to `end`, loudest at the end.
void riser(Mix& m, double start, double end, double level);
// Deep boom with a crash: marks a cut.
void impact(Mix& m, double t, double level);

}  // namespace musicgen
