/*
 * Implements the effects declared in dsp.h. reverb and pingPongDelay read `in` and add into `out`,
 * which may be longer than `in` so that their tails fit; limit rescales its buffer in place. The
 * reverb sends a high-passed mono sum through two tanks of parallel damped combs followed by
 * serial all-passes, the right tank's lengths 29 samples longer.
 */
#include "dsp.h"

#include <algorithm>
#include <array>

namespace musicgen {

namespace {

class Comb {
public:
    explicit Comb(size_t n) : buf_(n, 0.0) {}
    // Returns the sample written buf_.size() ticks ago; store_ follows that output through a
    // one-pole low-pass (damp 0 passes it raw, values nearer 1 darken it more) and is fed back
    // scaled by feedback.
    double tick(double x, double feedback, double damp) {
        double y = buf_[pos_];
        store_ = y + damp * (store_ - y);
        buf_[pos_] = x + store_ * feedback;
        if (++pos_ == buf_.size()) pos_ = 0;
        return y;
    }

private:
    std::vector<double> buf_;
    size_t pos_ = 0;
    double store_ = 0.0;
};

class Allpass {
public:
    explicit Allpass(size_t n) : buf_(n, 0.0) {}
    double tick(double x) {
        double b = buf_[pos_];
        buf_[pos_] = x + b * 0.5;
        if (++pos_ == buf_.size()) pos_ = 0;
        return b - x;
    }

private:
    std::vector<double> buf_;
    size_t pos_ = 0;
};

// Mutually prime lengths keep the combs' echoes from piling up.
constexpr std::array<size_t, 8> kCombs{1559, 1637, 1733, 1847, 1933, 2017, 2111, 2203};
constexpr std::array<size_t, 4> kAllpasses{601, 487, 379, 241};
constexpr size_t kSpread = 29;

struct Tank {
    std::vector<Comb> combs;
    std::vector<Allpass> allpasses;
    explicit Tank(size_t offset) {
        for (size_t n : kCombs) combs.emplace_back(n + offset);
        for (size_t n : kAllpasses) allpasses.emplace_back(n + offset);
    }
    double tick(double x, double feedback, double damp) {
        double y = 0.0;
        for (auto& c : combs) y += c.tick(x, feedback, damp);
        for (auto& a : allpasses) y = a.tick(y);
        return y;
    }
};

}  // namespace

void reverb(const Stereo& in, Stereo& out, double roomSize, double damping, double gain) {
    Tank left(0), right(kSpread);
    // Lows make a reverb muddy; only the send's upper part goes in.
    Svf hpl, hpr;
    // 20 ms at 48 kHz is 960 frames: output frame i reads input frame i - 960, and frames before
    // 960 or past the input's end read silence.
    const size_t predelay = size_t(0.02 * kRate);
    const double inGain = 0.015;
    for (size_t i = 0; i < out.frames(); ++i) {
        double xl = 0.0, xr = 0.0;
        if (i >= predelay && i - predelay < in.frames()) {
            xl = in.l[i - predelay];
            xr = in.r[i - predelay];
        }
        // Both tanks get the same mono send, so the stereo width comes only from their different
        // lengths.
        double mono = (hpl.high(xl, 180.0) + hpr.high(xr, 180.0)) * inGain;
        double yl = left.tick(mono, roomSize, damping);
        double yr = right.tick(mono, roomSize, damping);
        out.add(i, yl * gain, yr * gain);
    }
}

void pingPongDelay(const Stereo& in, Stereo& out, double seconds, double feedback, double gain) {
    // At 0.375 s this is 18000 samples: the first echo comes out on the left after n samples, and
    // its crossed copy on the right after 2n.
    const size_t n = size_t(seconds * kRate);
    std::vector<double> bl(n, 0.0), br(n, 0.0);
    Svf dampL, dampR;
    size_t pos = 0;
    for (size_t i = 0; i < out.frames(); ++i) {
        double xl = i < in.frames() ? in.l[i] : 0.0;
        double xr = i < in.frames() ? in.r[i] : 0.0;
        double yl = bl[pos], yr = br[pos];
        // The input enters on the left only; the cross-feed bounces it.
        bl[pos] = 0.5 * (xl + xr) + dampL.low(yr, 4500.0) * feedback;
        br[pos] = dampR.low(yl, 4500.0) * feedback;
        if (++pos == n) pos = 0;
        out.add(i, yl * gain, yr * gain);
    }
}

double limit(Stereo& io, double ceiling, double lookahead, double release) {
    const size_t frames = io.frames();
    const double ramp = 1.0 / std::max(1.0, lookahead * kRate);
    std::vector<double> g(frames, 1.0);
    for (size_t i = 0; i < frames; ++i) {
        double peak = std::max(std::fabs(double(io.l[i])), std::fabs(double(io.r[i])));
        // Target gain for this sample: a peak of 1.2 under a ceiling of 0.96 gives 0.8.
        if (peak > ceiling) g[i] = ceiling / peak;
    }
    // Backwards: start lowering the gain before each peak, at most `ramp`
    // per sample, so the reduction never arrives as a step.
    for (size_t i = frames - 1; i-- > 0;) g[i] = std::min(g[i], g[i + 1] + ramp);
    // Forwards: recover exponentially after the peak has passed.
    const double rel = std::exp(-1.0 / (release * kRate));
    double cur = 1.0, deepest = 1.0;
    for (size_t i = 0; i < frames; ++i) {
        // 1 - cur shrinks by a factor of rel each sample, so the gain climbs back toward 1, but
        // never above what the backward pass allows at this sample.
        cur = std::min(g[i], 1.0 - (1.0 - cur) * rel);
        deepest = std::min(deepest, cur);
        io.l[i] = float(io.l[i] * cur);
        io.r[i] = float(io.r[i] * cur);
    }
    return deepest;
}

}  // namespace musicgen
