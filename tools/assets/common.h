// Shared pieces of the asset generators: deterministic random numbers,
// gradient noise, colour helpers and the PNG/JPEG writers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

// SplitMix64: tiny, well distributed and identical on every platform.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next();
    double uniform();  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    uint64_t state_;
};

// Gradient noise in one to three dimensions, roughly in [-1, 1]. An axis with
// a non-zero period (in lattice cells) wraps, so animations can loop.
class Noise {
public:
    explicit Noise(uint64_t seed, int periodX = 0, int periodY = 0, int periodZ = 0);
    double at(double x, double y = 0.0, double z = 0.0) const;
    // Fractal sum of octaves; each octave doubles the frequency (and the
    // period, so periodic axes stay periodic) and scales the amplitude by gain.
    double fbm(double x, double y, double z, int octaves, double gain = 0.5) const;

private:
    double sample(double x, double y, double z, int octave) const;
    double gradDot(int ix, int iy, int iz, double fx, double fy, double fz, int octave) const;
    uint64_t seed_;
    int period_[3];
};

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, double s);
double dot(Vec3 a, Vec3 b);
Vec3 normalize(Vec3 v);
Vec3 mix(Vec3 a, Vec3 b, double t);

double clamp01(double v);
double smoothstep(double e0, double e1, double x);
double mixd(double a, double b, double t);
Vec3 hsv(double h, double s, double v);  // h in turns
uint8_t toByte(double v);                // 0..1 → 0..255, rounded and clamped

// RGBA, 8 bits per channel, rows from the top.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> px;
    Image(int w, int h) : width(w), height(h), px(size_t(w) * size_t(h) * 4, 0) {}
    uint8_t* at(int x, int y) { return &px[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    void set(int x, int y, Vec3 c, double a);
};

// Runs body(i) for every i in [0, count) on all cores; the bodies must write
// disjoint outputs, which keeps the result independent of the scheduling.
void parallelFor(int count, const std::function<void(int)>& body);

// The writers throw std::runtime_error when the file cannot be written,
// up to its close.
// Colour type 6, 8 bits, not interlaced, zlib level 9, no time stamp.
void writePng(const std::string& path, const Image& img);
// 3 components of 8 bits; rgb has 3 bytes per pixel. Written as an
// extended-sequential (SOF1) frame; throws if libjpeg chose another frame type.
void writeJpeg(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
               int quality);

}  // namespace assetgen
