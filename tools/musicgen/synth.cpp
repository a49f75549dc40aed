/*
 * Renders each instrument's notes and hits into the buses of a Mix. Most instruments build a
 * buffer that starts at time zero, shape it with envelopes, filters and saturation, then place it
 * at its start frame through put or putStereo, which fan it out to the dry bus and the effect
 * sends. padChord and bassNote write straight to the pad and bass buses, which the mix-down
 * filters and ducks as groups. Every call that draws from the shared Mix rng (oscillator phases,
 * noise, the riser) moves the rng on, so the order of calls decides the output for a given seed.
 */
#include "synth.h"

#include <algorithm>

namespace musicgen {

// Points must be in ascending time and there must be at least one. Two points at the same time
// cannot divide by zero, because any t before them has already returned. Example: with {0, 700}
// and {10, 1400}, at(5) gives 700 + 700 * 5 / 10 = 1050.
double Curve::at(double t) const {
    if (t <= pts_.front().first) return pts_.front().second;
    for (size_t i = 1; i < pts_.size(); ++i) {
        const auto& [t1, v1] = pts_[i];
        if (t < t1) {
            const auto& [t0, v0] = pts_[i - 1];
            return v0 + (v1 - v0) * (t - t0) / (t1 - t0);
        }
    }
    return pts_.back().second;
}

Mix::Mix(double seconds, uint64_t seed)
    : frames(size_t(seconds * kRate)),
      pad(frames),
      bass(frames),
      dry(frames),
      reverbSend(frames),
      delaySend(frames),
      rng(seed) {}

namespace {

// Rounds to the nearest frame and clamps negative times to frame 0.
size_t frameAt(double t) { return size_t(std::max(0.0, std::round(t * kRate))); }

// Truncates, so a length that is not a whole number of frames loses its fraction.
std::vector<double> samples(double seconds) { return std::vector<double>(size_t(seconds * kRate), 0.0); }

}  // namespace

// The pan gains are worked out once per sound, and the panned copy then takes the stereo path.
void Mix::put(const std::vector<double>& mono, double start, double pan, Sends s) {
    double gl, gr;
    panGains(pan, gl, gr);
    std::vector<double> l(mono.size()), r(mono.size());
    for (size_t k = 0; k < mono.size(); ++k) {
        l[k] = mono[k] * gl;
        r[k] = mono[k] * gr;
    }
    putStereo(l, r, start, s);
}

void Mix::putStereo(const std::vector<double>& l, const std::vector<double>& r, double start, Sends s) {
    size_t i0 = frameAt(start);
    for (size_t k = 0; k < l.size(); ++k) {
        // The dry bus is written even when s.dry is zero, while the sends are skipped unless their
        // amount is positive.
        dry.add(i0 + k, l[k] * s.dry, r[k] * s.dry);
        if (s.reverb > 0.0) reverbSend.add(i0 + k, l[k] * s.reverb, r[k] * s.reverb);
        if (s.delay > 0.0) delaySend.add(i0 + k, l[k] * s.delay, r[k] * s.delay);
    }
}

void padChord(Mix& m, double start, double hold, const std::vector<int>& notes, double level) {
    static const double kDetune[] = {-0.11, -0.05, 0.0, 0.06, 0.12};
    static const double kPan[] = {-0.85, 0.45, 0.0, -0.45, 0.85};
    const Adsr env{0.7, 2.0, 0.8, 1.1};
    // The envelope's full length past the hold includes its release, so n covers the whole
    // ring-out.
    const double len = env.length(hold);
    size_t i0 = frameAt(start), n = size_t(len * kRate);
    for (int note : notes) {
        Saw saws[5];
        double hz[5], gl[5], gr[5];
        for (int v = 0; v < 5; ++v) {
            // Each voice takes a random start phase, so the five saws do not start in step.
            saws[v] = Saw(m.rng.uniform());
            // The detune is a fraction of a semitone added to the MIDI note, which makes the
            // voices beat slowly against each other.
            hz[v] = midiToHz(note + kDetune[v]);
            panGains(kPan[v], gl[v], gr[v]);
        }
        for (size_t k = 0; k < n; ++k) {
            // The 0.055 factor keeps the five summed voices per note, times the chord's notes,
            // from overloading the pad bus.
            double a = env.at(k / kRate, hold) * level * 0.055;
            double l = 0.0, r = 0.0;
            for (int v = 0; v < 5; ++v) {
                double s = saws[v].tick(hz[v]);
                l += s * gl[v];
                r += s * gr[v];
            }
            m.pad.add(i0 + k, l * a, r * a);
        }
    }
}

void bassNote(Mix& m, double start, double hold, int note, double level, double bright) {
    const Adsr env{0.004, 0.3, 0.75, 0.05};
    const double hz = midiToHz(note);
    auto out = samples(env.length(hold));
    Saw saw(m.rng.uniform());
    Svf lp;
    double sinePhase = 0.0;
    for (size_t k = 0; k < out.size(); ++k) {
        double t = k / kRate;
        // At t = 0 the cutoff is 1.5·hz + 1800·bright. The swept part falls by a factor of e every
        // 90 ms, so the note opens bright and closes down to just above its fundamental.
        double cutoff = hz * 1.5 + bright * 1800.0 * std::exp(-t / 0.09);
        double s = lp.low(saw.tick(hz), cutoff, 1.1) * 0.6 + std::sin(2.0 * kPi * sinePhase) * 0.7;
        sinePhase += hz / kRate;
        out[k] = std::tanh(1.4 * s) * env.at(t, hold) * level * 0.55;
    }
    size_t i0 = frameAt(start);
    // The same sample goes to both channels, so the bass stays centred. It has no sends.
    for (size_t k = 0; k < out.size(); ++k) m.bass.add(i0 + k, out[k], out[k]);
}

void pluck(Mix& m, double start, int note, double level, double pan, double bright, Sends s) {
    const Adsr env{0.002, 0.16, 0.0, 0.1};
    const double hz = midiToHz(note);
    // The hold is fixed at 0.25 s, but the sustain is zero, so the sound is only the attack, the
    // decay and the release.
    auto out = samples(env.length(0.25));
    Saw a(m.rng.uniform()), b(m.rng.uniform());
    Svf lp;
    for (size_t k = 0; k < out.size(); ++k) {
        double t = k / kRate;
        double cutoff = 250.0 + bright * std::exp(-t / 0.12);
        // The second saw sits slightly above an octave up, which adds a slow shimmer.
        double x = a.tick(hz) + 0.6 * b.tick(hz * 2.003);
        out[k] = lp.low(x, cutoff, 1.3) * env.at(t, 0.25) * level * 1.5;
    }
    m.put(out, start, pan, s);
}

void leadNote(Mix& m, double start, double hold, int note, double level, Sends s) {
    const Adsr env{0.015, 0.4, 0.7, 0.22};
    const double hz = midiToHz(note);
    auto out = samples(env.length(hold));
    Saw a(m.rng.uniform()), b(m.rng.uniform());
    Svf lp;
    for (size_t k = 0; k < out.size(); ++k) {
        double t = k / kRate;
        // The vibrato depth is 0 until 0.25 s, then ramps to 1.2% by 0.55 s. For example, at t =
        // 0.4 the depth is 0.5 · 0.012 = 0.006.
        double depth = std::min(1.0, std::max(0.0, (t - 0.25) / 0.3)) * 0.012;
        double f = hz * (1.0 + depth * std::sin(2.0 * kPi * 5.5 * t));
        double x = a.tick(f) + 0.45 * b.tick(f * 1.004);
        double cutoff = 1400.0 + 2600.0 * std::exp(-t / 0.2);
        out[k] = lp.low(x, cutoff, 0.9) * env.at(t, hold) * level * 2.0;
    }
    m.put(out, start, 0.0, s);
}

namespace {

// Long enough for an exponential decay to fall by 60 dB: cutting it any
// earlier would click.
double decayLength(double decay) { return decay * 6.9; }

// Sine whose pitch falls exponentially from `hiHz` to `loHz`.
std::vector<double> thump(double hiHz, double loHz, double sweep, double decay) {
    auto out = samples(decayLength(decay));
    double phase = 0.0;
    for (size_t k = 0; k < out.size(); ++k) {
        double t = k / kRate;
        double hz = loHz + (hiHz - loHz) * std::exp(-t / sweep);
        // Accumulating the phase sample by sample keeps the waveform continuous while the pitch
        // sweeps.
        phase += hz / kRate;
        // A 1 ms fade-in avoids a click at the onset.
        double fadeIn = std::min(1.0, t / 0.001);
        out[k] = std::sin(2.0 * kPi * phase) * std::exp(-t / decay) * fadeIn;
    }
    return out;
}

// Noise with an exponential decay, shaped by a high-pass and a low-pass.
std::vector<double> hiss(Rng& rng, double decay, double hpHz, double lpHz) {
    auto out = samples(decayLength(decay));
    Svf hp, lp;
    for (size_t k = 0; k < out.size(); ++k) {
        double t = k / kRate;
        // One rng value is drawn per sample, so a longer decay uses more of the shared sequence.
        out[k] = lp.low(hp.high(rng.bipolar(), hpHz), lpHz) * std::exp(-t / decay);
    }
    return out;
}

void mixInto(std::vector<double>& a, const std::vector<double>& b, double g) {
    // a grows to b's length, so a shorter body never cuts off the added layer.
    if (a.size() < b.size()) a.resize(b.size(), 0.0);
    for (size_t k = 0; k < b.size(); ++k) a[k] += b[k] * g;
}

}  // namespace

void kick(Mix& m, double t, double level) {
    auto body = thump(160.0, 48.0, 0.035, 0.2);
    mixInto(body, hiss(m.rng, 0.002, 1000.0, 8000.0), 0.6);
    for (auto& x : body) x = std::tanh(1.6 * x) * level * 0.5;
    m.put(body, t, 0.0, {1.0, 0.0, 0.0});
    // Only kick records its time, and those times are what the side-chain ducking follows.
    m.kickTimes.push_back(t);
}

void heartbeat(Mix& m, double t, double level) {
    Svf lp;
    auto lub = thump(90.0, 38.0, 0.05, 0.16);
    auto dub = thump(80.0, 42.0, 0.04, 0.12);
    // The dub starts 0.24 s after the lub, and the lub buffer is extended so the dub fits inside
    // it.
    const size_t gap = size_t(0.24 * kRate);
    lub.resize(std::max(lub.size(), gap + dub.size()), 0.0);
    for (size_t k = 0; k < dub.size(); ++k) lub[gap + k] += 0.7 * dub[k];
    for (auto& x : lub) x = lp.low(std::tanh(1.3 * x), 400.0) * level * 0.6;
    m.put(lub, t, 0.0, {1.0, 0.08, 0.0});
}

void snare(Mix& m, double t, double level) {
    auto out = thump(260.0, 185.0, 0.02, 0.07);
    mixInto(out, thump(340.0, 330.0, 0.02, 0.05), 0.4);
    mixInto(out, hiss(m.rng, 0.07, 1500.0, 9000.0), 1.1);
    for (auto& x : out) x *= level * 0.3;
    m.put(out, t, 0.05, {1.0, 0.35, 0.0});
}

void hat(Mix& m, double t, double level, bool open) {
    auto out = hiss(m.rng, open ? 0.16 : 0.028, 7500.0, 16000.0);
    for (auto& x : out) x *= level * 0.35;
    m.put(out, t, 0.25, {1.0, open ? 0.2 : 0.05, 0.0});
}

void crash(Mix& m, double t, double level) {
    // The two independent noise buffers give the crash its width. This draws twice as much from
    // the rng as a mono hit would.
    auto l = hiss(m.rng, 0.8, 3500.0, 14000.0);
    auto r = hiss(m.rng, 0.8, 3500.0, 14000.0);
    for (size_t k = 0; k < l.size(); ++k) {
        // A soft 3 ms onset keeps the hit from clicking.
        double a = std::min(1.0, k / (0.003 * kRate)) * level * 0.5;
        l[k] *= a;
        r[k] *= a;
    }
    m.putStereo(l, r, t, {0.8, 0.4, 0.0});
}

void tom(Mix& m, double t, double level, double hz) {
    auto out = thump(hz * 1.6, hz, 0.05, 0.22);
    for (auto& x : out) x = std::tanh(1.3 * x) * level * 0.5;
    // Higher toms sit left and lower ones right, so a falling fill moves across the stereo field.
    m.put(out, t, hz > 100.0 ? -0.3 : 0.3, {1.0, 0.25, 0.0});
}

void riser(Mix& m, double start, double end, double level) {
    // Assumes end > start.
    const double len = end - start;
    auto l = samples(len), r = samples(len);
    Svf bl, br;
    double phase = 0.0;
    for (size_t k = 0; k < l.size(); ++k) {
        double x = (k / kRate) / len;  // 0 ... 1
        // The band centre sweeps on an exponential path from 250 Hz at x = 0 to 250 · 40 = 10 kHz
        // at the cue.
        double centre = 250.0 * std::pow(40.0, x);
        // Full level up to the cue, with 5 ms to close so the cut does not click.
        double amp = x * x * level * std::min(1.0, (len - k / kRate) / 0.005);
        // The tone rises three octaves, from 110 to 880 Hz.
        phase += (110.0 * std::pow(8.0, x)) / kRate;
        double tone = 0.15 * std::sin(2.0 * kPi * phase);
        l[k] = (bl.band(m.rng.bipolar(), centre, 2.5) + tone) * amp;
        r[k] = (br.band(m.rng.bipolar(), centre * 1.05, 2.5) + tone) * amp;
    }
    m.putStereo(l, r, start, {1.0, 0.5, 0.2});
}

void impact(Mix& m, double t, double level) {
    auto boom = thump(90.0, 33.0, 0.08, 0.7);
    for (auto& x : boom) x = std::tanh(1.5 * x) * level * 0.5;
    m.put(boom, t, 0.0, {1.0, 0.3, 0.0});
    // The crash draws from the rng after the boom, so it follows the boom in the random sequence.
    crash(m, t, level * 0.6);
}

}  // namespace musicgen
