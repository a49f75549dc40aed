#include "track.h"

#include <algorithm>
#include <vector>

#include "synth.h"

namespace musicgen {

namespace {

constexpr double kStep = 0.1;  // a sixteenth at 150 BPM
constexpr double kBeat = 0.4;
constexpr double kBar = 1.6;

struct Chord {
    std::vector<int> pad;  // voicing around middle C
    int bass;
};

// A minor, voiced for smooth movement from one chord to the next.
const Chord kAm{{57, 60, 64, 69}, 33};
const Chord kF{{53, 57, 60, 64}, 29};
const Chord kC{{55, 60, 64, 67}, 36};
const Chord kG{{55, 59, 62, 67}, 31};
const Chord kGsus{{55, 60, 62, 67}, 31};
const Chord kEm{{55, 59, 64, 67}, 28};
const Chord kDm{{57, 62, 65, 69}, 38};
const Chord kE{{56, 59, 64, 68}, 28};
const Chord kBb{{58, 62, 65, 70}, 34};

// Chords laid end to end from a section's start, `bars` each; `transpose`
// lifts everything (the credits go up a whole tone).
struct Progression {
    std::vector<Chord> chords;
    double bars;
    int transpose = 0;

    double slot() const { return bars * kBar; }
    // The chord sounding at `t` seconds after the section's start.
    Chord at(double t) const {
        size_t i = std::min(chords.size() - 1, size_t(std::max(0.0, t) / slot() + 1e-9));
        Chord c = chords[i];
        for (int& n : c.pad) n += transpose;
        c.bass += transpose;
        return c;
    }
};

struct Section {
    double start, end;
    Progression prog;
    double len() const { return end - start; }
};

// Runs `f(t, index)` on every grid point from `from` up to (not including) `to`.
template <class F>
void grid(double from, double to, double step, F&& f) {
    int n = int(std::round((to - from) / step));
    for (int i = 0; i < n; ++i) f(from + i * step, i);
}

void pads(Mix& m, const Section& s, double level) {
    int n = int(std::ceil(s.len() / s.prog.slot() - 1e-9));
    for (int i = 0; i < n; ++i) {
        double t = s.start + i * s.prog.slot();
        double hold = std::min(s.prog.slot(), s.end - t);
        padChord(m, t, hold, s.prog.at(t - s.start + 1e-6).pad, level);
    }
}

enum class BassStyle { kDrone, kPulse, kOffbeat };

void bassLine(Mix& m, const Section& s, double from, double to, BassStyle style, double level, double bright) {
    if (style == BassStyle::kDrone) {
        grid(from, to, s.prog.slot(), [&](double t, int) {
            double hold = std::min(s.prog.slot(), to - t) - 0.05;
            bassNote(m, t, hold, s.prog.at(t - s.start + 1e-6).bass, level, bright * 0.3);
        });
        return;
    }
    grid(from, to, 2 * kStep, [&](double t, int i) {
        bool off = i % 2 == 1;
        if (style == BassStyle::kOffbeat && !off) return;
        int root = s.prog.at(t - s.start + 1e-6).bass;
        int note = off && style == BassStyle::kPulse ? root + 12 : root;
        bassNote(m, t, 0.14, note, off ? level : level * 0.9, bright);
    });
}

// The chord's three lowest tones stacked in octaves, picked by a fixed figure.
const int kFigure[16] = {0, 2, 4, 5, 3, 4, 6, 4, 1, 3, 5, 6, 4, 5, 7, 5};
// Three-note cells against a four-note pulse: a figure that never settles.
const int kImpossible[12] = {0, 4, 2, 1, 5, 3, 2, 6, 4, 3, 7, 5};

int arpTone(const Chord& c, int index, int octave) { return c.pad[size_t(index % 3)] + 12 * (index / 3 + octave); }

struct Arp {
    double step = kStep;
    int octave = 0;
    double level = 0.15;
    const Curve* bright = nullptr;
    Sends sends{0.8, 0.3, 0.35};
    bool impossible = false;
    double jumpChance = 0.0;  // random octave jumps
};

Arp arpWith(const Curve& bright, double level, int octave = 0, Sends sends = {0.8, 0.3, 0.35}) {
    Arp a;
    a.bright = &bright;
    a.level = level;
    a.octave = octave;
    a.sends = sends;
    return a;
}

void arpeggio(Mix& m, const Section& s, double from, double to, const Arp& a, const Curve* swell = nullptr) {
    grid(from, to, a.step, [&](double t, int i) {
        Chord c = s.prog.at(t - s.start + 1e-6);
        int idx = a.impossible ? kImpossible[i % 12] : kFigure[i % 16];
        int oct = a.octave;
        if (a.jumpChance > 0.0 && m.rng.uniform() < a.jumpChance) oct += 1;
        double accent = i % 4 == 0 ? 1.0 : 0.72;
        double lvl = a.level * accent * (swell ? swell->at(t) : 1.0);
        double pan = (i % 2 == 0 ? -0.35 : 0.35);
        pluck(m, t, arpTone(c, idx, oct), lvl, pan, a.bright ? a.bright->at(t) : 3000.0, a.sends);
    });
}

struct Drums {
    double kick = 1.0, snare = 0.0, hats = 0.0, ghosts = 0.0;
    bool openHat = true;
    bool halfTime = false;  // kick on 1 and 3, snare on 3
};

void drumBars(Mix& m, double from, double to, const Drums& d) {
    grid(from, to, kStep, [&](double t, int i) {
        int step = i % 16;
        int bar = i / 16;
        bool beat = step % 4 == 0;
        if (d.kick > 0.0 && beat && (!d.halfTime || step % 8 == 0)) kick(m, t, d.kick);
        bool snareHit = d.halfTime ? step == 8 : (step == 4 || step == 12);
        if (d.snare > 0.0 && snareHit) snare(m, t, d.snare);
        if (d.hats > 0.0 && step % 4 == 2) {
            bool open = d.openHat && step == 14 && bar % 2 == 1;
            hat(m, t, d.hats * (open ? 0.8 : 1.0), open);
        }
        if (d.ghosts > 0.0 && step % 2 == 1) hat(m, t, d.ghosts * (0.7 + 0.3 * m.rng.uniform()), false);
    });
}

// Snare hits that speed up from `startStep` to `endStep` spacing and grow.
void snareRoll(Mix& m, double from, double to, double startStep, double endStep, double lo, double hi) {
    double t = from;
    while (t < to - 1e-6) {
        double x = (t - from) / (to - from);
        snare(m, t, lo + (hi - lo) * x * x);
        double step = startStep + (endStep - startStep) * x;
        // Keep the hits on a 32nd grid so the roll stays in time.
        step = std::max(0.05, std::round(step / 0.05) * 0.05);
        t += step;
    }
}

struct Note {
    int at, len, pitch;  // in eighths from the phrase start
};

const std::vector<Note> kThemeA = {
    {0, 2, 69},  {2, 1, 72},  {3, 3, 76},  {6, 1, 74},  {7, 1, 72},  {8, 3, 69},  {11, 1, 67},
    {12, 2, 69}, {14, 2, 72}, {16, 2, 67}, {18, 3, 76}, {21, 1, 74}, {22, 2, 72}, {24, 4, 74},
    {28, 2, 71}, {30, 2, 67}, {32, 2, 69}, {34, 1, 72}, {35, 3, 76}, {38, 2, 79}, {40, 3, 81},
    {43, 1, 79}, {44, 2, 77}, {46, 2, 76}, {48, 2, 76}, {50, 2, 79}, {52, 1, 76}, {53, 1, 74},
    {54, 2, 72}, {56, 2, 71}, {58, 6, 74},
};
const std::vector<Note> kThemeB = {
    {0, 2, 81},  {2, 2, 79},  {4, 2, 76},  {6, 2, 72},  {8, 3, 77},  {11, 1, 76},
    {12, 4, 72}, {16, 2, 79}, {18, 2, 76}, {20, 2, 72}, {22, 2, 76}, {24, 3, 74},
    {27, 1, 72}, {28, 4, 71},
};

void melody(Mix& m, double start, double until, const std::vector<Note>& notes, int transpose, double level) {
    const Sends sends{0.75, 0.3, 0.3};
    for (const Note& n : notes) {
        double t = start + n.at * 2 * kStep;
        if (t >= until - 1e-6) break;
        double hold = std::min(n.len * 2 * kStep - 0.03, until - t);
        leadNote(m, t, hold, n.pitch + transpose, level, sends);
    }
}

// What every driving section shares: a hit on its first beat, pads, the
// pumping bass and the sixteenth-note arpeggio.
void groove(Mix& m, const Section& s, const Curve& bright, double bassBright, double arpLevel, int arpOctave) {
    impact(m, s.start, 0.6);
    pads(m, s, 0.8);
    bassLine(m, s, s.start, s.end, BassStyle::kPulse, 0.5, bassBright);
    arpeggio(m, s, s.start, s.end, arpWith(bright, arpLevel, arpOctave));
}

// A held moment between grooves: a hit, the pads and a low drone.
void interlude(Mix& m, const Section& s, double hit) {
    impact(m, s.start, hit);
    pads(m, s, 0.9);
    bassLine(m, s, s.start, s.end, BassStyle::kDrone, 0.45, 0.4);
}

void compose(Mix& m) {
    using namespace cue;
    // The arpeggio's brightness where it opens up (the rip) and closes down
    // (the fade-out); elsewhere it is simply bright.
    const Curve opening{{0.0, 700.0}, {kRip, 1400.0}, {kGlow, 4200.0}, {kFadeOut, 3000.0}, {kSilent, 900.0}};
    const Curve bright{{0.0, 4000.0}};
    const Drums full{1.0, 0.8, 0.32, 0.13, true, false};

    // Fade-in: a lone chord rising out of the dark, ending on the rip.
    Section intro{0.0, kRip, {{kAm}, 4}};
    pads(m, intro, 0.9);
    bassLine(m, intro, 0.0, kRip, BassStyle::kDrone, 0.35, 0.2);
    riser(m, 2.6, kRip, 0.12);

    // Rip in spacetime: the arpeggio and the beat grow with the triangle.
    Section rip{kRip, kGlow, {{kAm, kF, kC, kG, kAm, kF, kGsus}, 2}};
    impact(m, kRip, 0.45);
    pads(m, rip, 1.0);
    {
        Curve swell{{kRip + 3.2, 0.35}, {kGlow, 1.0}};
        Arp a = arpWith(opening, 0.16);
        a.step = 2 * kStep;
        arpeggio(m, rip, kRip + 3.2, kRip + 12.8, a, &swell);
        a.step = kStep;
        arpeggio(m, rip, kRip + 12.8, kGlow, a, &swell);
    }
    bassLine(m, rip, kRip + 6.4, kRip + 12.8, BassStyle::kDrone, 0.4, 0.5);
    bassLine(m, rip, kRip + 12.8, kGlow, BassStyle::kOffbeat, 0.45, 0.6);
    drumBars(m, kRip + 12.8, kRip + 19.2, {0.55, 0.0, 0.18, 0.08, false, true});
    drumBars(m, kRip + 19.2, kGlow - kBar, {0.8, 0.5, 0.25, 0.1, true, false});
    snareRoll(m, kGlow - kBar, kGlow, 0.2, 0.05, 0.15, 0.6);
    riser(m, kGlow - 2 * kBar, kGlow, 0.2);

    // The edges begin to glow: one bright, tense chord.
    Section glow{kGlow, kPenrose, {{kE}, 4}};
    interlude(m, glow, 0.7);
    arpeggio(m, glow, kGlow + kBeat, kPenrose, arpWith(bright, 0.09, 1, {0.6, 0.5, 0.6}));
    hat(m, kGlow + 2.0, 0.2, true);

    // The impossible triangle: a figure in threes over a pulse in fours.
    Section penrose{kPenrose, kLanding, {{kDm, kBb, kE}, 1}};
    pads(m, penrose, 0.9);
    bassLine(m, penrose, kPenrose, kLanding, BassStyle::kOffbeat, 0.45, 0.7);
    {
        Arp a = arpWith(bright, 0.15);
        a.impossible = true;
        arpeggio(m, penrose, kPenrose, kLanding, a);
    }
    drumBars(m, kPenrose, kLanding - kBeat * 2, {0.8, 0.0, 0.22, 0.0, false, false});
    grid(kLanding - 8 * kStep, kLanding, kStep, [&](double t, int i) { tom(m, t, 0.5 + 0.05 * i, 180.0 - 14.0 * i); });
    riser(m, kLanding - kBar * 1.5, kLanding, 0.22);

    // The landing: the first full groove.
    Section landing{kLanding, kFractal, {{kAm, kF, kC, kG, kAm, kF, kG}, 1}};
    groove(m, landing, bright, 1.0, 0.14, 0);
    drumBars(m, kLanding, kFractal - kBar / 2, full);
    snareRoll(m, kFractal - kBar / 2, kFractal, 0.1, 0.1, 0.4, 0.7);

    // The fractal: the beat drops away, the arpeggio scatters over octaves.
    Section fractal{kFractal, kGreetings, {{kF, kG}, 0.625}};
    interlude(m, fractal, 0.5);
    {
        Arp a = arpWith(bright, 0.14, 0, {0.7, 0.4, 0.5});
        a.jumpChance = 0.35;
        arpeggio(m, fractal, kFractal, kGreetings, a);
    }
    riser(m, kFractal + 1.0, kGreetings, 0.28);
    snareRoll(m, kGreetings - kBar / 2, kGreetings, 0.1, 0.05, 0.2, 0.7);

    // Greetings: the main theme. 8 bars groove, 8 with the lead, 4 lighter
    // bars, then the lead again over the full groove.
    const double g = kGreetings;
    Section greet{g, kEggs, {{kAm, kF, kC, kG, kAm, kF, kC, kG, kAm, kF, kC, kG, kAm, kF, kC, kG,
                              kF, kG, kEm, kAm, kAm, kF, kC, kG, kGsus}, 1}};
    crash(m, g, 0.5);
    pads(m, greet, 0.8);
    arpeggio(m, greet, g, g + 16 * kBar, arpWith(bright, 0.13));
    arpeggio(m, greet, g + 16 * kBar, kEggs, arpWith(bright, 0.1, 1));
    bassLine(m, greet, g, g + 16 * kBar, BassStyle::kPulse, 0.5, 1.0);
    bassLine(m, greet, g + 16 * kBar, g + 20 * kBar, BassStyle::kDrone, 0.45, 0.6);
    bassLine(m, greet, g + 20 * kBar, kEggs, BassStyle::kPulse, 0.5, 1.2);
    drumBars(m, g, g + 8 * kBar - kBar / 2, full);
    snareRoll(m, g + 8 * kBar - kBar / 2, g + 8 * kBar, 0.1, 0.1, 0.3, 0.6);
    crash(m, g + 8 * kBar, 0.4);
    drumBars(m, g + 8 * kBar, g + 16 * kBar, full);
    melody(m, g + 8 * kBar, g + 16 * kBar, kThemeA, 0, 0.12);
    crash(m, g + 16 * kBar, 0.4);
    drumBars(m, g + 16 * kBar, g + 19 * kBar, {0.0, 0.6, 0.3, 0.12, true, true});
    snareRoll(m, g + 19 * kBar, g + 20 * kBar, 0.2, 0.05, 0.2, 0.7);
    riser(m, g + 18 * kBar, g + 20 * kBar, 0.22);
    crash(m, g + 20 * kBar, 0.5);
    drumBars(m, g + 20 * kBar, g + 24 * kBar, full);
    melody(m, g + 20 * kBar, g + 24 * kBar, kThemeB, 0, 0.12);
    drumBars(m, g + 24 * kBar, kEggs - kBar / 2, full);
    grid(kEggs - kBar / 2, kEggs, kStep, [&](double t, int i) { tom(m, t, 0.55, 170.0 - 12.0 * i); });

    // The eggs: the groove stops; a heartbeat, with falling glints.
    impact(m, kEggs, 0.45);
    padChord(m, kEggs, kHeartbeat - kEggs, kF.pad, 0.8);
    Section beat{kHeartbeat, kInfinity, {{kAm, kF, kDm, kE, kAm}, 2}};
    pads(m, beat, 0.6);
    bassLine(m, beat, kHeartbeat, kInfinity, BassStyle::kDrone, 0.4, 0.15);
    grid(kHeartbeat, kInfinity, kBar, [&](double t, int) { heartbeat(m, t, 1.1); });
    // Glints at random sixteenths, high up in the current chord.
    grid(kHeartbeat, kInfinity, kStep, [&](double t, int) {
        if (m.rng.uniform() < 0.22) {
            int note = arpTone(beat.prog.at(t - kHeartbeat + 1e-6), m.rng.below(6), 2);
            pluck(m, t, note, 0.07, m.rng.bipolar() * 0.8, 1800.0, {0.5, 0.6, 0.7});
        }
    });
    drumBars(m, kHeartbeat + 5 * kBar, kInfinity, {0.0, 0.0, 0.0, 0.1, false, false});

    // Infinity triangles: mirrored echoes and a rising sweep.
    Section infinity{kInfinity, kLiftOff, {{kE}, 2}};
    pads(m, infinity, 0.9);
    bassLine(m, infinity, kInfinity, kLiftOff, BassStyle::kOffbeat, 0.45, 0.6);
    arpeggio(m, infinity, kInfinity, kLiftOff, arpWith(bright, 0.11, 1, {0.6, 0.4, 0.7}));
    heartbeat(m, kInfinity, 1.1);
    riser(m, kInfinity, kLiftOff, 0.3);
    snareRoll(m, kLiftOff - kBar / 2, kLiftOff, 0.1, 0.05, 0.2, 0.7);

    // Lift-off: drive, then the build that carries into the warp.
    Section lift{kLiftOff, kWarp, {{kAm, kF, kC, kG, kAm, kF, kG}, 1}};
    groove(m, lift, bright, 1.2, 0.13, 0);
    drumBars(m, kLiftOff, kLiftOff + 4 * kBar, full);
    melody(m, kLiftOff, kLiftOff + 4 * kBar, kThemeB, -12, 0.13);
    drumBars(m, kLiftOff + 4 * kBar, kWarp, {1.0, 0.0, 0.34, 0.15, false, false});
    snareRoll(m, kLiftOff + 4 * kBar, kWarp, 0.4, 0.2, 0.3, 0.6);

    // The warp: everything climbs to the white flash, then a breath.
    crash(m, kWarp, 0.4);
    {
        Section held{kWarp, kWarpFlash, {{kG, kG, kE, kE}, 1}};
        pads(m, held, 0.9);
        bassLine(m, held, kWarp, kWarpFlash, BassStyle::kPulse, 0.5, 1.4);
        Curve climb{{kWarp, 0.7}, {kWarpFlash, 1.3}};
        arpeggio(m, held, kWarp, kWarpFlash, arpWith(bright, 0.12), &climb);
        drumBars(m, kWarp, kWarpFlash, {1.0, 0.0, 0.34, 0.16, false, false});
        snareRoll(m, kWarp, kWarpFlash, 0.2, 0.05, 0.3, 0.9);
    }
    riser(m, kWarp, kWarpFlash, 0.45);
    impact(m, kWarpFlash, 0.8);
    riser(m, kWarpFlash + 0.2, kCredits, 0.2);

    // Credits: the theme again, a whole tone higher.
    Section credits{kCredits, kFadeOut, {{kAm, kF, kC, kG, kAm, kF, kG}, 1, 2}};
    groove(m, credits, bright, 1.2, 0.1, 1);
    drumBars(m, kCredits, kCredits + 4 * kBar, full);
    crash(m, kCredits + 4 * kBar, 0.45);
    drumBars(m, kCredits + 4 * kBar, kFadeOut, full);
    melody(m, kCredits, kFadeOut, kThemeA, 2, 0.13);

    // Fade-out: the last chords ring away with the arpeggio's echo.
    Section outro{kFadeOut, kSilent, {{kAm, kF, kAm}, 1.5, 2}};
    crash(m, kFadeOut, 0.4);
    kick(m, kFadeOut, 0.9);
    pads(m, outro, 0.9);
    bassLine(m, outro, kFadeOut, kSilent, BassStyle::kDrone, 0.4, 0.2);
    {
        Curve fade{{kFadeOut, 1.0}, {kSilent, 0.3}};
        Arp a = arpWith(opening, 0.13, 0, {0.6, 0.5, 0.7});
        a.step = 2 * kStep;
        arpeggio(m, outro, kFadeOut, kSilent, a, &fade);
    }
}

// Side-chain gain: dips after every kick so the pads and bass breathe.
std::vector<float> duckCurve(const Mix& m, double depth) {
    std::vector<float> g(m.frames, 1.0f);
    for (double t : m.kickTimes) {
        size_t i0 = size_t(std::round(t * kRate));
        for (size_t k = 0; k < size_t(0.35 * kRate) && i0 + k < m.frames; ++k) {
            double u = k / kRate;
            double dip = depth * std::min(1.0, u / 0.004) * std::exp(-u / 0.11);
            g[i0 + k] = std::min(g[i0 + k], float(1.0 - dip));
        }
    }
    return g;
}

double masterFade(double t) {
    using namespace cue;
    if (t < kRip) return (t / kRip) * (t / kRip);
    if (t < kFadeOut) return 1.0;
    if (t >= kSilent) return 0.0;
    double x = (kSilent - t) / (kSilent - kFadeOut);
    return x * x;
}

}  // namespace

Stereo renderTrack(uint64_t seed, RenderStats* stats) {
    Mix m(cue::kEnd, seed);
    compose(m);

    using namespace cue;
    // The pads open with the rip, darken for the heartbeat and flare at the
    // warp's flash.
    const Curve padCutoff{{0.0, 350.0},         {kRip, 900.0},        {kGlow, 3200.0},    {kGlow + 1.0, 4500.0},
                          {kPenrose, 2200.0},   {kLanding, 2600.0},   {kFractal, 2600.0}, {kFractal + 1.0, 1500.0},
                          {kGreetings, 3000.0}, {73.0, 3000.0},       {80.0, 4500.0},     {kEggs, 3500.0},
                          {kHeartbeat, 700.0},  {100.0, 1100.0},      {kInfinity, 1800.0}, {kLiftOff, 2600.0},
                          {kWarp, 3000.0},      {kWarpFlash, 6500.0}, {kCredits, 3500.0}, {kFadeOut, 3500.0},
                          {kSilent, 800.0}};
    const auto duck = duckCurve(m, 0.55);

    Stereo out(m.frames);
    Svf padL, padR;
    for (size_t i = 0; i < m.frames; ++i) {
        double t = i / kRate;
        double fc = padCutoff.at(t) * (1.0 + 0.3 * std::sin(2.0 * kPi * 0.11 * t));
        double pl = padL.low(m.pad.l[i], fc, 0.9) * duck[i];
        double pr = padR.low(m.pad.r[i], fc, 0.9) * duck[i];
        double bl = m.bass.l[i] * duck[i], br = m.bass.r[i] * duck[i];
        out.l[i] = float(m.dry.l[i] + pl + bl);
        out.r[i] = float(m.dry.r[i] + pr + br);
        m.reverbSend.add(i, pl * 0.35, pr * 0.35);
    }
    Stereo echoes(m.frames);
    pingPongDelay(m.delaySend, echoes, 0.3, 0.45, 1.2);
    for (size_t i = 0; i < m.frames; ++i) {
        out.add(i, echoes.l[i], echoes.r[i]);
        m.reverbSend.add(i, echoes.l[i] * 0.3, echoes.r[i] * 0.3);
    }
    reverb(m.reverbSend, out, 0.86, 0.3, 1.5);
    // A little headroom before the limiter; its ceiling of -1.5 dBFS leaves
    // room for what the encoder adds on peaks.
    Svf dcL, dcR;
    for (size_t i = 0; i < m.frames; ++i) {
        double g = masterFade(i / kRate) * 0.7;
        out.l[i] = float(dcL.high(out.l[i], 20.0) * g);
        out.r[i] = float(dcR.high(out.r[i], 20.0) * g);
    }
    double deepest = limit(out, 0.84, 0.004, 0.15);
    if (stats) stats->deepestGain = deepest;
    return out;
}

}  // namespace musicgen
