// The demo's still images: the glow line, the planet, the rocks and the
// pattern seen through the letters.
#include <algorithm>
#include <cmath>

#include "generators.h"

namespace assetgen {

void makeBloom(const std::string& path) {
    // Every row one colour except for the faded ends; rows mirror about the
    // middle one, so it does not matter which way up the bar samples it.
    constexpr int kW = 256, kH = 63, kMid = kH / 2;
    Image img(kW, kH);
    for (int y = 0; y < kH; ++y) {
        double d = std::abs(y - kMid);
        double core = std::exp(-(d / 4.0) * (d / 4.0));
        // The bloom pass can brighten the bar fourfold: keep the core moderate.
        double alpha = 0.78 * std::exp(-(d / 5.5) * (d / 5.5)) + 0.30 * std::exp(-(d / 13.0) * (d / 13.0));
        Vec3 col = mix(Vec3{0.25, 0.55, 1.0}, Vec3{0.80, 0.90, 1.0}, core);
        for (int x = 0; x < kW; ++x) {
            double ends = smoothstep(0.0, 24.0, x + 0.5) * smoothstep(0.0, 24.0, kW - x - 0.5);
            img.set(x, y, col, std::min(1.0, alpha) * ends);
        }
    }
    writePng(path, img);
}

void makePlanet(const std::string& path) {
    // A large globe whose top limb lies near the top of the image; the image
    // rises into view from its top edge, and the part around its middle rows
    // is the backdrop of the triangle's pictures, so light falls from above.
    constexpr int kW = 2048, kH = 4098;
    constexpr double kR = 2458, kCx = kW / 2.0, kCy = 250 + kR;
    const Vec3 sun = normalize({-0.35, 0.75, 0.55});
    const Vec3 airLit = {0.45, 0.70, 1.0};
    Noise terrain(0x91A1), moisture(0x91A2), clouds(0x91A3);
    Image img(kW, kH);
    parallelFor(kH, [&](int y) {
        for (int x = 0; x < kW; ++x) {
            double dx = (x + 0.5 - kCx) / kR, dy = (kCy - (y + 0.5)) / kR;
            double r = std::sqrt(dx * dx + dy * dy);
            double edge = (1 - r) * kR;  // pixels inside the limb
            double cover = clamp01(edge + 0.5);
            Vec3 surface = {0, 0, 0};
            if (cover > 0) {
                Vec3 n = {dx, dy, std::sqrt(std::max(0.0, 1 - r * r))};
                // Tilted texture space, so features do not line up with the image.
                Vec3 p = {0.8 * n.x + 0.6 * n.z, n.y * 0.9 + n.z * 0.2, -0.6 * n.x + 0.8 * n.z};
                double h = terrain.fbm(p.x * 2.5 + 1.3, p.y * 2.5, p.z * 2.5, 7, 0.5);
                double wet = moisture.fbm(p.x * 1.7, p.y * 1.7 - 4.0, p.z * 1.7, 4, 0.5);
                Vec3 albedo;
                if (h < 0.02) {
                    albedo = mix(Vec3{0.03, 0.09, 0.20}, Vec3{0.06, 0.20, 0.32}, smoothstep(-0.25, 0.02, h));
                } else {
                    Vec3 dry = {0.45, 0.35, 0.22}, green = {0.20, 0.30, 0.15}, high = {0.55, 0.52, 0.48};
                    albedo = mix(dry, green, smoothstep(-0.1, 0.2, wet));
                    albedo = mix(albedo, high, smoothstep(0.2, 0.4, h));
                    // Finer relief so the land does not look painted on.
                    double grain = moisture.fbm(p.x * 24.0, p.y * 24.0, p.z * 24.0, 4, 0.55);
                    albedo = albedo * (0.85 + 0.5 * grain);
                }
                // Clouds in bands stretched along the latitudes.
                double c = clouds.fbm(p.x * 2.5, p.y * 7.0, p.z * 2.5, 6, 0.55);
                albedo = mix(albedo, Vec3{0.80, 0.82, 0.86}, smoothstep(0.05, 0.35, c) * 0.9);
                double light = dot(n, sun);
                double shade = 0.05 + 0.95 * std::max(0.0, light);
                surface = albedo * shade;
                // Haze thickening toward the limb.
                double rim = std::pow(1 - n.z, 2.5);
                surface = surface + airLit * (0.7 * rim * (0.2 + 0.8 * smoothstep(-0.1, 0.4, light)));
            }
            // The atmosphere's glow beyond the limb, thinning outward.
            double glow = edge < 0 ? 0.9 * std::exp(edge / 22.0) : 0.9;
            double alpha = cover + glow * (1 - cover);
            Vec3 rgb = airLit;
            if (alpha > 0) rgb = (surface * cover + airLit * (glow * (1 - cover))) * (1.0 / alpha);
            img.set(x, y, rgb, alpha);
        }
    });
    writePng(path, img);
}

void makeRocks(const std::string& path) {
    // The rocks stand in front of the landed triangle: low in the middle so
    // that it stays in view, higher toward the sides. A paler ridge behind the
    // front one gives the silhouette some depth.
    constexpr int kW = 2048, kH = 512;
    Noise ridge(0x20C1), bumps(0x20C2), tint(0x20C3), spikes(0x20C4);
    std::vector<double> front(kW), back(kW);
    for (int x = 0; x < kW; ++x) {
        double u = (x + 0.5) / kW, a = std::fabs(u - 0.5);
        double base = 340 - 230 * smoothstep(0.10, 0.47, a);
        double peaks = std::pow(1 - std::fabs(spikes.at(u * 9.0, 0.5)), 4.0);
        double f = base + 40 * ridge.fbm(u * 6.0, 0.5, 0.0, 7, 0.55) - 45 * peaks + 5 * ridge.at(u * 90.0, 3.5);
        double b = base - 45 + 30 * ridge.fbm(u * 4.0 + 10.0, 2.5, 0.0, 7, 0.55) -
                   35 * std::pow(1 - std::fabs(spikes.at(u * 6.0 + 20.0, 1.5)), 4.0);
        front[size_t(x)] = std::min(480.0, std::max(8.0, f));
        back[size_t(x)] = std::min(480.0, std::max(8.0, b));
    }
    auto height = [&](double x, double y) { return bumps.fbm(x / 90.0, y / 90.0, 0.3, 6, 0.5); };
    const Vec3 light = normalize({-0.5, 0.7, 0.5});  // from the upper left, image y up
    Image img(kW, kH);
    parallelFor(kH, [&](int y) {
        for (int x = 0; x < kW; ++x) {
            double ft = front[size_t(x)], bt = back[size_t(x)];
            double cover = clamp01(y + 1 - std::min(ft, bt));
            uint8_t a = toByte(cover);
            uint8_t* p = img.at(x, y);
            if (a == 0) {
                // Texels that are cut out stay black: the heartbeat shader keys on it.
                p[0] = p[1] = p[2] = p[3] = 0;
                continue;
            }
            double h = height(x, y);
            double gx = (height(x + 1, y) - height(x - 1, y)) * 40.0;
            double gy = (height(x, y - 1) - height(x, y + 1)) * 40.0;
            Vec3 n = normalize({-gx, -gy, 1.0});
            double shade = 0.45 + 0.55 * std::max(0.0, dot(n, light));
            double k = clamp01(0.5 + tint.fbm(x / 160.0, y / 70.0, 0.0, 4, 0.5) * 1.5);
            Vec3 col = mix(Vec3{0.36, 0.30, 0.25}, Vec3{0.50, 0.46, 0.41}, k);
            col = col * (shade * (0.92 + 0.08 * std::sin(y / 6.0 + h * 8.0)));
            // How much of the texel belongs to the front ridge.
            double inFront = clamp01(y + 1 - ft);
            double depth = y + 0.5 - (inFront > 0 ? ft : bt);
            // A cool rim where the sky lights the edge, darker toward the ground.
            col = col + Vec3{0.20, 0.26, 0.36} * std::exp(-depth / 5.0);
            col = col * (1.0 - 0.35 * (y / double(kH)));
            Vec3 far = mix(col, Vec3{0.26, 0.29, 0.36}, 0.5);
            col = mix(far, col, inFront);
            const double floor = 12.0 / 255.0;  // never near-black
            col = {std::max(floor, col.x), std::max(floor, col.y), std::max(floor, col.z)};
            img.set(x, y, col, cover);
        }
    });
    writePng(path, img);
}

void makeScrollBackground(const std::string& path) {
    // Bright rainbow plasma; each letter shows a patch a few dozen texels wide.
    constexpr int kW = 1024, kH = 512;
    Image img(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            double v = std::sin(x / 57.0) + std::sin(y / 41.0 + x / 97.0) +
                       std::sin(std::hypot(x - 300.0, y - 200.0) / 43.0) +
                       std::sin(std::hypot(x - 800.0, y - 420.0) / 61.0);
            double hue = v / 6.0 + x / 2048.0;
            img.set(x, y, hsv(hue, 0.85, 0.92 + 0.08 * std::sin(v * 2.0)), 1.0);
        }
    writePng(path, img);
}

}  // namespace assetgen
