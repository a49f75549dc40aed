// Small signal-processing parts of the music generator: a seeded random
// source, oscillators, filters and the stereo effects. Single-threaded and
// free of platform randomness, so a given seed always renders the same
// samples.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace musicgen {

constexpr double kRate = 48000.0;
constexpr double kPi = 3.14159265358979323846;

// xorshift64*: tiny, fast and the same on every platform (the standard
// distributions are not).
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t next() {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return s_ * 0x2545F4914F6CDD1Dull;
    }
    // Uniform in [0, 1).
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [-1, 1).
    double bipolar() { return 2.0 * uniform() - 1.0; }
    int below(int n) { return int(uniform() * n); }

private:
    uint64_t s_;
};

inline double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Band-limited sawtooth (polyBLEP), phase in [0, 1).
class Saw {
public:
    explicit Saw(double phase = 0.0) : phase_(phase) {}
    double tick(double hz) {
        double dt = hz / kRate;
        double t = phase_;
        double y = 2.0 * t - 1.0;
        if (t < dt) {
            double x = t / dt;
            y -= x + x - x * x - 1.0;
        } else if (t > 1.0 - dt) {
            double x = (t - 1.0) / dt;
            y -= x * x + x + x + 1.0;
        }
        phase_ += dt;
        if (phase_ >= 1.0) phase_ -= 1.0;
        return y;
    }

private:
    double phase_;
};

// Topology-preserving state-variable filter; one instance per channel.
class Svf {
public:
    struct Out {
        double low, band, high;
    };
    // q: 0.5 is a gentle slope, higher values ring.
    Out tick(double x, double cutoffHz, double q) {
        double fc = std::fmin(cutoffHz, kRate * 0.45);
        double g = std::tan(kPi * fc / kRate);
        double k = 1.0 / q;
        double a1 = 1.0 / (1.0 + g * (g + k));
        double v3 = x - ic2_;
        double v1 = a1 * ic1_ + g * a1 * v3;
        double v2 = ic2_ + g * v1;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        return {v2, v1, x - k * v1 - v2};
    }
    double low(double x, double hz, double q = 0.707) { return tick(x, hz, q).low; }
    double high(double x, double hz, double q = 0.707) { return tick(x, hz, q).high; }
    double band(double x, double hz, double q = 0.707) { return tick(x, hz, q).band; }

private:
    double ic1_ = 0.0, ic2_ = 0.0;
};

// One-pole smoother/low-pass with a fixed coefficient.
class OnePole {
public:
    explicit OnePole(double hz) : a_(std::exp(-2.0 * kPi * hz / kRate)) {}
    double tick(double x) { return y_ = x + a_ * (y_ - x); }

private:
    double a_;
    double y_ = 0.0;
};

// Attack-decay-sustain-release level at time t of a note held for `hold`
// seconds. Exponential decay and release, linear attack.
struct Adsr {
    double attack, decay, sustain, release;
    double at(double t, double hold) const {
        if (t < 0.0) return 0.0;
        auto held = [&](double u) {
            if (u < attack) return u / attack;
            return sustain + (1.0 - sustain) * std::exp(-(u - attack) / decay);
        };
        if (t < hold) return held(t);
        return held(hold) * std::exp(-(t - hold) / release);
    }
    // Seconds after the note's start past which it is inaudible (-80 dB).
    double length(double hold) const { return hold + release * 9.2; }
};

// A stereo buffer of the whole track.
struct Stereo {
    std::vector<float> l, r;
    explicit Stereo(size_t frames) : l(frames, 0.0f), r(frames, 0.0f) {}
    size_t frames() const { return l.size(); }
    void add(size_t i, double a, double b) {
        if (i < l.size()) {
            l[i] += float(a);
            r[i] += float(b);
        }
    }
};

// Equal-power pan, -1 left ... +1 right.
inline void panGains(double pan, double& gl, double& gr) {
    double a = (pan + 1.0) * 0.25 * kPi;
    gl = std::cos(a) * std::sqrt(2.0);
    gr = std::sin(a) * std::sqrt(2.0);
}

// Dense stereo reverb: parallel damped combs into serial all-passes, with
// slightly different lengths per channel so that the tail is wide.
void reverb(const Stereo& in, Stereo& out, double roomSize, double damping, double gain);

// Ping-pong echo: each repeat crosses to the other side and gets darker.
void pingPongDelay(const Stereo& in, Stereo& out, double seconds, double feedback, double gain);

// Look-ahead peak limiter: the gain ramps down before every peak that would
// exceed `ceiling` and recovers smoothly, so no output sample exceeds it.
// Returns the deepest gain reduction applied (1 = none).
double limit(Stereo& io, double ceiling, double lookahead, double release);

}  // namespace musicgen
