// The electric-arc sprite sheet: 15 x 25 tiles of 596 x 84, played left to
// right and top to bottom, 375 frames that loop (the time axis of the noise
// wraps after the last frame).
#include <algorithm>
#include <cmath>

#include "generators.h"

namespace assetgen {

namespace {

constexpr int kCols = 15, kRows = 25, kTileW = 596, kTileH = 84;
constexpr int kFrames = kCols * kRows;
// Noise time runs at one cell per 5 frames, so 75 cells span the loop.
constexpr int kTimeCells = kFrames / 5;
// Rows kept fully transparent at the top and bottom of every tile, so that
// filtering never pulls in the neighbouring tile.
constexpr double kMargin = 4.0;

const Vec3 kCore = {1.0, 1.0, 1.0};
// One colour for all of the glow: only its alpha varies, which keeps the
// sheet small.
const Vec3 kGlow = {0.35, 0.58, 1.0};

struct Strand {
    Noise shape;
    Noise flicker;
    double amplitude;  // pixels of sideways travel at the middle of the arc
    double coreWidth;  // pixels
    double minLevel;   // intensity never falls below this
};

double strandLevel(const Strand& s, int frame) {
    double f = s.flicker.at(frame / 5.0, 0.37);
    return mixd(s.minLevel, 1.0, smoothstep(-0.25, 0.25, f));
}

// Centre line of the strand, in pixels from the tile's top, for each column.
std::vector<double> centreLine(const Strand& s, int frame) {
    std::vector<double> y(kTileW + 2);
    for (int x = -1; x <= kTileW; ++x) {
        double u = (x + 0.5) / kTileW;
        // Both ends stay on the axis: the arc runs from corner to corner.
        double env = std::pow(std::max(0.0, std::sin(M_PI * clamp01(u))), 0.7);
        double d = s.shape.fbm(u * 3.0, frame / 5.0, 0.0, 5, 0.6);
        // Soft limit: the arc bends back before it reaches the tile's margin.
        constexpr double kReach = kTileH / 2.0 - 18.0;
        y[size_t(x + 1)] = kTileH / 2.0 + kReach * std::tanh(s.amplitude * env * d / kReach);
    }
    return y;
}

void drawTile(Image& sheet, const std::vector<Strand>& strands, int frame) {
    const int ox = (frame % kCols) * kTileW, oy = (frame / kCols) * kTileH;
    std::vector<std::vector<double>> lines;
    std::vector<double> levels;
    for (const Strand& s : strands) {
        lines.push_back(centreLine(s, frame));
        levels.push_back(strandLevel(s, frame));
    }
    for (int y = 0; y < kTileH; ++y) {
        double vwin = smoothstep(kMargin, kMargin + 12, y) * smoothstep(kMargin, kMargin + 12, kTileH - 1 - y);
        // The wide halo is one band along the axis, the same in every column:
        // the arc never strays far from the axis, so it reads as the arc's
        // glow, and identical columns cost almost nothing in the PNG.
        double band = std::fabs(y + 0.5 - kTileH / 2.0) / 13.0;
        double halo = 0.45 * levels[0] * std::exp(-band * std::sqrt(band));
        for (int x = 0; x < kTileW; ++x) {
            double hwin = smoothstep(-1.0, 10.0, x) * smoothstep(-1.0, 10.0, kTileW - 1 - x);
            double core = 0, inner = 0;
            for (size_t k = 0; k < strands.size(); ++k) {
                const std::vector<double>& c = lines[k];
                double slope = (c[size_t(x) + 2] - c[size_t(x)]) * 0.5;
                // Distance across the line, not down the column, so steep
                // stretches keep their width and stay joined.
                double d = std::fabs(y + 0.5 - c[size_t(x) + 1]) / std::sqrt(1 + slope * slope);
                double w = d / strands[k].coreWidth;
                core += levels[k] * std::exp(-w * w);
                inner += levels[k] * 0.6 * std::exp(-(d / 3.0) * (d / 3.0));
            }
            core = clamp01(core);
            double glow = clamp01(inner + halo * (1 - inner));
            // The white core lies over its glow; the transparent texels carry
            // the glow's colour.
            double alpha = core + glow * (1 - core);
            Vec3 rgb = kGlow;
            if (alpha > 1e-9) rgb = (kCore * core + kGlow * (glow * (1 - core))) * (1.0 / alpha);
            sheet.set(ox + x, oy + y, rgb, alpha * vwin * hwin);
        }
    }
}

}  // namespace

void makeSpriteSheet(const std::string& path) {
    std::vector<Strand> strands;
    strands.push_back({Noise(0xE1EC1, 0, kTimeCells), Noise(0xF11C1, kTimeCells), 70.0, 1.4, 0.85});
    strands.push_back({Noise(0xE1EC2, 0, kTimeCells), Noise(0xF11C2, kTimeCells), 110.0, 0.8, 0.0});
    strands.push_back({Noise(0xE1EC3, 0, kTimeCells), Noise(0xF11C3, kTimeCells), 90.0, 0.6, 0.0});
    Image sheet(kCols * kTileW, kRows * kTileH);
    parallelFor(kFrames, [&](int frame) { drawTile(sheet, strands, frame); });
    writePng(path, sheet);
}

}  // namespace assetgen
