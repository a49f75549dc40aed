// The six skybox faces: a dark sky with stars and a faint nebula, computed
// from directions so that the faces meet without seams.
#include <algorithm>
#include <cmath>
#include <thread>

#include "generators.h"

namespace assetgen {

namespace {

constexpr int kFace = 1024;

// Cube-map face layout as the engine's box shows it after the standard
// shader's t flip: column i, row j (from the top) of a face looks along
// F + sc U + tc V with sc, tc the texel centre in [-1, 1].
struct Face {
    const char* name;
    Vec3 f, u, v;
};
const Face kFaces[6] = {
    {"px", {1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {"nx", {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {"py", {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {"ny", {0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    {"pz", {0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  {"nz", {0, 0, -1}, {-1, 0, 0}, {0, -1, 0}},
};

struct Star {
    Vec3 dir;
    double brightness;
    Vec3 colour;
};

// Stars and nebula both crowd into a band across the sky, as a galaxy's disc
// would; the camera looks along -Z, which the band crosses.
const Vec3 kBandNormal = normalize({0.55, 0.8, 0.22});

double bandWeight(Vec3 d, double width) {
    double b = dot(d, kBandNormal) / width;
    return std::exp(-b * b);
}

Vec3 randomDirection(Rng& rng) {
    double z = rng.range(-1, 1), a = rng.range(0, 2 * M_PI), r = std::sqrt(1 - z * z);
    return {r * std::cos(a), r * std::sin(a), z};
}

std::vector<Star> makeStars(uint64_t seed) {
    Rng rng(seed);
    std::vector<Star> stars;
    auto add = [&](Vec3 dir) {
        // Mostly faint stars, a few bright ones; warm or cool tints.
        double b = 0.10 + 0.90 * std::pow(rng.uniform(), 7.0);
        double temp = rng.uniform();
        Vec3 tint = temp < 0.5 ? mix(Vec3{0.70, 0.80, 1.00}, Vec3{1, 1, 1}, temp * 2)
                               : mix(Vec3{1, 1, 1}, Vec3{1.00, 0.82, 0.60}, (temp - 0.5) * 2);
        stars.push_back({dir, b, tint});
    };
    for (int i = 0; i < 12000; ++i) add(randomDirection(rng));
    while (stars.size() < 20000) {
        Vec3 d = randomDirection(rng);
        if (rng.uniform() < bandWeight(d, 0.25)) add(d);
    }
    return stars;
}

Vec3 texelDir(const Face& face, double sc, double tc) {
    return normalize(face.f + face.u * sc + face.v * tc);
}

double texelCoord(int i) { return 2.0 * (i + 0.5) / kFace - 1.0; }

Vec3 skyColour(Vec3 d, const Noise& cloud, const Noise& hue, const Noise& dust) {
    Vec3 col = {0.006, 0.008, 0.018};
    double band = bandWeight(d, 0.42);
    double c = cloud.fbm(d.x * 2.1 + 3.7, d.y * 2.1, d.z * 2.1 - 1.3, 6, 0.55);
    double density = smoothstep(-0.12, 0.45, c) * (0.35 + 0.65 * band);
    double lanes = smoothstep(0.05, 0.35, dust.fbm(d.x * 4.0, d.y * 4.0 + 5.1, d.z * 4.0, 5, 0.5));
    density *= 1.0 - 0.7 * lanes;
    double h = clamp01(0.5 + 1.4 * hue.fbm(d.x * 1.3, d.y * 1.3, d.z * 1.3 + 9.0, 3));
    Vec3 tone = mix(Vec3{0.42, 0.12, 0.50}, Vec3{0.10, 0.30, 0.55}, h);
    col = col + tone * (0.6 * density * density);
    // A faint haze of unresolved stars along the band.
    col = col + Vec3{0.030, 0.028, 0.035} * (band * band);
    return col;
}

std::vector<uint8_t> renderFace(int fi, const std::vector<Star>& stars) {
    const Face& face = kFaces[fi];
    Noise cloud(0x5EB1), hue(0x5EB2), dust(0x5EB3);
    std::vector<Vec3> acc(size_t(kFace) * kFace);
    for (int j = 0; j < kFace; ++j)
        for (int i = 0; i < kFace; ++i)
            acc[size_t(j) * kFace + i] = skyColour(texelDir(face, texelCoord(i), texelCoord(j)), cloud, hue, dust);

    const double texel = 2.0 / kFace;  // angle of one texel at the face centre
    for (const Star& s : stars) {
        double m = dot(s.dir, face.f);
        if (m < 0.3) continue;
        double sc = dot(s.dir, face.u) / m, tc = dot(s.dir, face.v) / m;
        if (std::fabs(sc) > 1.1 || std::fabs(tc) > 1.1) continue;
        double sigma = texel * (0.45 + 0.8 * s.brightness);
        double halo = s.brightness > 0.5 ? 4.0 * texel * s.brightness : 0.0;
        double reach = std::max(3.5 * sigma, 4.0 * halo);
        int radius = int(std::ceil(reach / texel * (1 + sc * sc + tc * tc))) + 1;
        double ci = (sc + 1) * 0.5 * kFace - 0.5, cj = (tc + 1) * 0.5 * kFace - 0.5;
        int i0 = std::max(0, int(ci) - radius), i1 = std::min(kFace - 1, int(ci) + radius);
        int j0 = std::max(0, int(cj) - radius), j1 = std::min(kFace - 1, int(cj) + radius);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                Vec3 d = texelDir(face, texelCoord(i), texelCoord(j));
                Vec3 diff = d - s.dir;
                double a2 = dot(diff, diff);
                double v = s.brightness * std::exp(-a2 / (2 * sigma * sigma));
                if (halo > 0) v += 0.18 * s.brightness * std::exp(-std::sqrt(a2) / halo);
                acc[size_t(j) * kFace + i] = acc[size_t(j) * kFace + i] + s.colour * v;
            }
    }

    std::vector<uint8_t> rgb(size_t(kFace) * kFace * 3);
    for (size_t k = 0; k < acc.size(); ++k) {
        rgb[k * 3 + 0] = toByte(acc[k].x);
        rgb[k * 3 + 1] = toByte(acc[k].y);
        rgb[k * 3 + 2] = toByte(acc[k].z);
    }
    return rgb;
}

}  // namespace

void makeSkybox(const std::string& dir) {
    std::vector<Star> stars = makeStars(0x5747);
    std::vector<std::vector<uint8_t>> faces(6);
    std::vector<std::thread> workers;
    for (int fi = 0; fi < 6; ++fi)
        workers.emplace_back([&, fi] { faces[fi] = renderFace(fi, stars); });
    for (auto& w : workers) w.join();
    for (int fi = 0; fi < 6; ++fi)
        writeJpeg(dir + "/dark-s_" + kFaces[fi].name + ".jpg", kFace, kFace, faces[fi], 92);
}

}  // namespace assetgen
