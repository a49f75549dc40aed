// The demo's programs on Mesa: they build as the demo registers them, the
// materials feed them, and the pictures follow the formulas where those give
// exact values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "demo_data.h"
#include "gls/glapi.h"
#include "gls/program.h"
#include "gls/test_helpers.h"
#include "image/rgba.h"
#include "materials.h"
#include "material/standard.h"
#include "renderer/shaman.h"
#include "shaders.h"
#include "testsupport/offscreen.h"
#include "texture/texture2d.h"

namespace demo {
namespace {

const math32::Color kWhite{1, 1, 1};
constexpr int kSize = 8;  // framebuffer side; texture tests use textures of this size
constexpr float kPi = 3.14159265358979f;

std::string ReadSource(const char* name) {
  const auto bytes = data::Store().ReadFile(util::Sprintf("data/shaders/%s.glsl", name));
  EXPECT_TRUE(bytes.ok()) << name;
  return bytes.ok() ? std::string(bytes.value().begin(), bytes.value().end()) : std::string();
}

// The sources and programs, registered as the demo does at start-up.
void RegisterDemoShaders(renderer::Shaman& sm) {
  auto src = demo::ReadShaderSources(data::Store());
  ASSERT_TRUE(src.ok()) << src.error().message;
  demo::RegisterShaders(sm, *src);
}

// The specs of a draw lit by the demo's one ambient and one point light.
renderer::ShaderSpecs DemoSpecs(const std::string& program, int textures) {
  renderer::ShaderSpecs s;
  s.Name = program;
  s.UseLights = material::UseLightAll;
  s.AmbientLightsMax = 1;
  s.PointLightsMax = 1;
  s.MatTexturesMax = textures;
  return s;
}

using Pixels = std::vector<float>;  // RGBA, bottom row first

struct Rgba {
  float r, g, b, a;
};

Rgba At(const Pixels& px, int x, int y, int width = kSize) {
  const float* p = &px[4 * (static_cast<size_t>(y) * width + x)];
  return {p[0], p[1], p[2], p[3]};
}

std::shared_ptr<texture::Texture2D> Texture(const std::function<image::Pixel(int x, int y)>& texel,
                                            int width = kSize, int height = kSize) {
  auto rgba = std::make_shared<image::RGBA>(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rgba->Set(x, y, texel(x, y));
  return texture::NewTexture2DFromRGBA(rgba);
}

float Unit(uint8_t v) { return v / 255.0f; }

// ---- 32-bit vector maths as GLSL has it, for the formulas below ----

struct V2 {
  float x = 0, y = 0;
};
struct V3 {
  float x = 0, y = 0, z = 0;
};

V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
V2 operator+(V2 a, float s) { return {a.x + s, a.y + s}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, V3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 operator/(V3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
V3 operator+(V3 a, float s) { return {a.x + s, a.y + s, a.z + s}; }
V3 operator-(V3 a) { return {-a.x, -a.y, -a.z}; }

float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
// Summed as the GL here sums them: the hashes' rounding depends on it.
float Dot(V3 a, V3 b) { return a.x * b.x + (a.y * b.y + a.z * b.z); }
float Length(V2 v) { return std::sqrt(Dot(v, v)); }
float Length(V3 v) { return std::sqrt(Dot(v, v)); }
V3 Normalize(V3 v) { return v / Length(v); }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 Reflect(V3 i, V3 n) { return i - n * (2 * Dot(n, i)); }
float Fract(float x) { return x - std::floor(x); }
V3 Fract(V3 v) { return {Fract(v.x), Fract(v.y), Fract(v.z)}; }
float Mod(float x, float y) { return x - y * std::floor(x / y); }
float Clamp(float x, float lo, float hi) { return std::min(std::max(x, lo), hi); }
float Smoothstep(float e0, float e1, float x) {
  const float t = Clamp((x - e0) / (e1 - e0), 0, 1);
  return t * t * (3 - 2 * t);
}
V3 Mix(V3 a, V3 b, float w) { return a * (1 - w) + b * w; }
V2 Turn(V2 v, float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// ---- The pictures' formulas, written from their definitions ----

// The engine's Phong lighting with the demo's one ambient and one point light,
// everything in camera space.
struct Lights {
  V3 ambient{1, 1, 1};
  V3 pointColour{};
  V3 pointPosition{0, 0, 1};
  float linearDecay = 0;
  float quadraticDecay = 0;
};

// A material's colours as its shaders read them (a Standard's defaults).
struct Surface {
  V3 colour{1, 1, 1};  // ambient and diffuse
  V3 specular{0.5f, 0.5f, 0.5f};
  V3 emissive{};
  float shininess = 30;
  float opacity = 1;
};

struct Lit {
  V3 ambdiff, highlight;
};

Lit Phong(const Lights& l, const Surface& s, V3 position, V3 n, V3 camDir, V3 matAmbient, V3 matDiffuse) {
  V3 diffuse, highlight;
  V3 L = l.pointPosition - position;
  const float dist = Length(L);
  L = L / dist;
  const float d = Dot(L, n);
  if (d > 0.00001f) {
    const V3 c = l.pointColour * (1 / (1 + dist * (l.linearDecay + l.quadraticDecay * dist)));
    diffuse = c * matDiffuse * d;
    highlight = c * s.specular * std::pow(std::max(Dot(Reflect(-L, n), camDir), 0.0f), s.shininess);
  }
  return {l.ambient * matAmbient + s.emissive + diffuse, highlight};
}

float MinOne(float v) { return std::min(v, 1.0f); }

// What reaches one fragment of the drawn quad (see DemoShaders::View).
struct Fragment {
  V2 object;    // the quad's own x, y
  V2 texcoord;  // 0..1 across the quad
  V3 position;  // camera space
  V3 normal;    // as the vertex stage hands it on
  V3 dPdx, dPdy;  // the position's change to the next pixel right and up
  bool front;
};

Rgba Texel(const image::Pixel& p) { return {Unit(p.R), Unit(p.G), Unit(p.B), Unit(p.A)}; }
Rgba operator+(Rgba a, Rgba b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
Rgba operator*(Rgba a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }

using TexelFn = std::function<image::Pixel(int x, int y)>;  // y = 0: the image's first row

// The bloom over a width × height texture, at a fragment on a texel centre.
Rgba Bloom(const TexelFn& texel, int width, int height, const Fragment& f, float time) {
  const float spread = (1 + std::sin(time)) * 0.4f;
  const float intensity = (1 + std::sin(time)) * 1.5f;
  const float u = f.texcoord.x * width;
  Rgba sum{0, 0, 0, 0};
  for (int n = 0; n <= 8; ++n) {
    const float v = f.texcoord.y * height + spread * (n - 4);
    Rgba row{0, 0, 0, 0};
    for (int k = -4; k <= 4; ++k) {
      // Truncated toward zero; the edge texel stands in for those past it.
      const int x = std::clamp(static_cast<int>(u + k * spread), 0, width - 1);
      const int y = std::clamp(static_cast<int>(v), 0, height - 1);
      row = row + Texel(texel(x, y));
    }
    sum = sum + row * (1 / 9.0f);
  }
  const int x = static_cast<int>(f.texcoord.x * width);
  const int y = static_cast<int>(f.texcoord.y * height);
  return Texel(texel(x, y)) + sum * (intensity / 9);
}

struct Heartbeat {
  float time, hue, speed, size;
  V2 centre;
};

// The heartbeat over texel t (the texture read upside down).
Rgba HeartbeatOf(const Heartbeat& h, Rgba t, V2 q) {
  constexpr float pi = 3.14159265358979f;
  if (h.time < 0.001f) return t;
  const float a = Mod(h.time * h.speed, 4 * pi);
  const float ring = a < 2 * pi ? std::fabs(std::sin(a) / 1.5f) : 0;
  const float c = h.size * std::pow(0.001f, (Length(q - h.centre) - ring) * 0.6f);
  Rgba result = t;
  if (h.hue < 0.34f) {
    result = Rgba{c, 0, 0, 1} + t;
  } else if (h.hue > 0.9f) {
    const float w = std::cbrt(1 - std::exp(-c));
    result = Rgba{w, w, w, 1} + t * 0.5f;
  }
  if (t.r < 0.01f && t.g < 0.01f && t.b < 0.01f) result.a = 0;
  return result;
}

// The back-face test of the scroll (and standard) shader: the face normal
// from the position's change across the screen.
V3 FacingNormal(const Fragment& f) {
  const V3 n = Normalize(f.normal);
  return Dot(n, Normalize(Cross(f.dPdx, f.dPdy))) < 0 ? -n : n;
}

// The text planes: background texel bg shown through text texel g.
Rgba Scroll(const Lights& l, const Surface& s, Rgba bg, Rgba g, const Fragment& f) {
  Rgba m{0, 0, 0, 0};
  if (g.r > 0.0001f) m = {bg.r * g.r, bg.g * g.g, bg.b * g.b, 1};
  const V3 rgb{m.r, m.g, m.b};
  const Lit lit = Phong(l, s, f.position, FacingNormal(f), Normalize(-f.position), s.colour * rgb, s.colour * rgb);
  const V3 c = lit.ambdiff + lit.highlight;
  return {MinOne(c.x), MinOne(c.y), MinOne(c.z), MinOne(s.opacity * m.a)};
}

// The warp plane.
V2 Polar(V2 v) { return {std::atan2(v.y, v.x), Length(v)}; }

V3 Hash33(V3 p) {
  p = Fract(p * V3{0.1031f, 0.11369f, 0.13787f});
  p = p + Dot(p, V3{p.y, p.x, p.z} + 19.19f);
  return Fract(V3{(p.x + p.y) * p.z, (p.x + p.z) * p.y, (p.y + p.z) * p.x}) * 2 + -1.0f;
}

float Step(float edge, float x) { return x < edge ? 0.0f : 1.0f; }

float Noise(V3 p) {
  const float k1 = 0.333333333f, k2 = 0.166666667f;
  const float sp = (p.x + p.y + p.z) * k1;
  const V3 i{std::floor(p.x + sp), std::floor(p.y + sp), std::floor(p.z + sp)};
  const V3 d0 = p - (i - V3{1, 1, 1} * ((i.x + i.y + i.z) * k2));
  const V3 e{Step(0, d0.x - d0.y), Step(0, d0.y - d0.z), Step(0, d0.z - d0.x)};
  const V3 ezxy{e.z, e.x, e.y};
  const V3 i1 = e * (V3{1, 1, 1} - ezxy);
  const V3 i2 = V3{1, 1, 1} - ezxy * (V3{1, 1, 1} - e);
  const V3 d[4] = {d0, d0 - i1 + k2, d0 - i2 + 2 * k2, d0 + (-1 + 3 * k2)};
  const V3 corner[4] = {i, i + i1, i + i2, i + 1.0f};
  float sum = 0;
  for (int k = 0; k < 4; ++k) {
    const float h = std::max(0.6f - Dot(d[k], d[k]), 0.0f);
    sum += h * h * h * h * Dot(d[k], Hash33(corner[k]));
  }
  return 31.316f * sum;
}

float LinearStep(float lo, float hi, float v) { return Clamp((v - lo) / (hi - lo), 0, 1); }

float Jump(float lo, float hi, float v) {
  constexpr float atan5 = 1.37340076695f;
  const float u = 10 * (v - lo) / (hi - lo) - 5;
  if (2 * v < hi + lo) return Clamp(std::atan(u) / (2 * atan5) + 0.5f, 0, 1);
  return u / (2 * atan5) + 0.5f;
}

const V3 kFlash{0.9f, 0.95f, 1.0f};

// The roaming stars, the tunnel and the flash, for t up to 4.5.
V3 WarpIn(V2 coord, float t) {
  V3 col;
  const V2 ad = Polar(coord * 0.2f);
  const float a = ad.x, d = ad.y;
  if (t < 3.5f) {
    const float r = d / (1 + 0.042f * t);
    const float w = Smoothstep(0.7f, 1, Noise({60 * a, 50 * r, 0})) * (1 - Smoothstep(2.8f, 3.5f, t));
    col = Mix(col, V3{1, 1, 1}, w);
  }
  if (t >= 2.8f && t < 4.5f) {
    const float blue = 1 - Smoothstep(2.8f, 5, t);
    const float whiteT = 1 - 0.6f * Smoothstep(3, 5, t);
    const float r = d / (1 + 0.15f * LinearStep(0, 3.5f, t)) * 40 /
                    (3 + 20 * Jump(2.8f, 6, 0.5f * std::pow(t, 1.5f)));
    const float n = Noise({40 * a, r, 0});
    const float e = Smoothstep(2.8f, 3.5f, t);
    col = Mix(col, V3{0.5f, 0.7f, 1}, e * Smoothstep(0.4f * blue, blue, n));
    col = Mix(col, V3{1, 1, 1}, e * Smoothstep(0.7f * whiteT, whiteT, n));
    col = Mix(col, V3{}, Smoothstep(2.8f, 3.4f, t) * (1 - d));
  }
  if (t > 4.2f && t < 4.5f) col = Mix(col, kFlash, Smoothstep(4.2f, 4.5f, t));
  return col;
}

// The endless star field after t = 4.5, at the fragment's own position.
V3 StarField(V2 vposition, float t) {
  const float T = (t + 29) * 60;
  float s = 0, v = 0;
  V2 w = vposition * 0.2f;
  const float k = T * 0.005f;
  w = {w.x * std::cos(k) + w.y * std::sin(1.5f * k), -w.x * std::sin(1.5f * k) + w.y * std::cos(k)};
  const V3 start{0.25f, 0.25f + 0.1f * std::sin(0.001f * T), 0.0008f * T};
  V3 col;
  for (int r = 0; r < 100; ++r) {
    V3 p = start + V3{w.x, w.y, 0.143f} * s;
    p.z = Mod(p.z, 2);
    for (int i = 0; i < 10; ++i) {
      const V3 q = p * 2.04f;
      p = V3{std::fabs(q.x), std::fabs(q.y), std::fabs(q.z)} / Dot(p, p) + -0.75f;
    }
    v += Length(p * p) * Smoothstep(0, 0.5f, 0.9f - s) * 0.002f;
    col = col + V3{v * (0.8f + std::cos(t)), (1.1f + std::sin(t)) - 0.5f * s, 0.7f + std::cos(t) + 0.5f * v} * v * 0.013f;
    s += 0.01f;
  }
  return Mix(kFlash, col, Smoothstep(4.5f, 5, t));
}

Rgba Warp(V2 vposition, float t, float fade) {
  V3 avg;
  if (t > 4.5f) {
    avg = StarField(vposition, t);
  } else {
    const V2 c = vposition * 2;
    avg = (WarpIn(c, t) + WarpIn(c + V2{0, 1}, t) + WarpIn(c + V2{1, 0}, t) + WarpIn(c + V2{1, 1}, t)) * 0.25f;
  }
  avg = avg * fade;
  if (avg.x < 0.005f && avg.y < 0.005f && avg.z < 0.005f) return {0, 0, 0, 0};
  return {avg.x, avg.y, avg.z, 1};
}

// The triangle's pictures.
constexpr float kNimbraPi = 3.14159265359f;

float Cross2(V2 a, V2 b) { return a.x * b.y - a.y * b.x; }

// Distance from p to the segment from a to b.
float SegmentDistance(V2 p, V2 a, V2 b) {
  const V2 e = b - a;
  const float ee = Dot(e, e);
  const float h = ee > 0 ? Clamp(Dot(p - a, e) / ee, 0, 1) : 0;
  return Length(p - a - e * h);
}

// Signed distance from p to the triangle a, b, c: negative inside.
float TriangleDistance(V2 p, V2 a, V2 b, V2 c) {
  const float d = std::min({SegmentDistance(p, a, b), SegmentDistance(p, b, c), SegmentDistance(p, c, a)});
  const float s1 = Cross2(b - a, p - a), s2 = Cross2(c - b, p - b), s3 = Cross2(a - c, p - c);
  const bool inside = (s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0);
  return inside ? -d : d;
}

const float kTan60 = std::tan(6.2831f * 60 / 360);

float PenroseSide(V2 p, float r, float t) {
  const float h = t / kTan60;
  const float x = r * std::cos(30.0f / 360 * 6.2831f), y = r * std::sin(30.0f / 360 * 6.2831f);
  const float gap = 2 * h;
  const V2 a = V2{-x + gap, -y} * r, b = V2{x - gap, -y} * r, c = V2{x - h, -y + t} * r;
  const V2 d = V2{-x + 1.5f * gap, -y + t} * r, e = V2{-x + 2.5f * gap, -y + t} * r;
  const V2 f = V2{0, r - 4 * t} * r, g = V2{-h, r - 3 * t} * r;
  const auto quad = [&](V2 p1, V2 p2, V2 p3, V2 p4) {
    return std::min(TriangleDistance(p, p1, p2, p3), TriangleDistance(p, p3, p4, p1));
  };
  return std::min(quad(a, b, c, d), quad(d, e, f, g));
}

// The 7 levels' three side distances at object point p, time tau.
using PenroseSides = std::array<std::array<float, 3>, 7>;

PenroseSides PenroseDistances(V2 p, float tau) {
  const V2 uv = Turn(p, kNimbraPi / 2);
  const float t = 0.04f * (tau - 40);
  PenroseSides sides;
  for (int k = 0; k < 7; ++k) {
    const float r = k == 0 ? 1 : 1 - 10 * (1 - std::pow(2.0f, -k)) * t / kTan60;
    const float tk = t / std::pow(2.0f, k);
    for (int side = 0; side < 3; ++side) sides[k][side] = PenroseSide(Turn(uv, side * 2 * kNimbraPi / 3), r, tk);
  }
  return sides;
}

// The Penrose picture's grey at a fragment; `fwidth` gives each distance's
// change across its pixel. Empty when an edge crosses a pixel over which its
// distance hardly changes: rounding then decides the pixel's grey.
std::optional<float> PenroseGrey(V2 p, const PenroseSides& d, const PenroseSides& fwidth) {
  const float levels[3] = {1, 0.8f, 0.6f};
  const float g = 1 - Mod(std::sqrt(Length(p)), 1);
  float col = 0;
  for (int k = 0; k < 7; ++k) {
    float tri = 0;
    for (int side = 0; side < 3; ++side) {
      const float w = fwidth[k][side], x = d[k][side];
      if (w < 2e-3f && x > -1e-4f && x < w + 1e-4f) return std::nullopt;
      tri = std::max(tri, (1 - Smoothstep(0, std::max(w, 1e-6f), x)) * levels[side]);
    }
    col += tri * g;
  }
  return col;
}

V3 CameraRay(V2 uv, V3 e, V3 l, float zoom) {
  const V3 f = Normalize(l - e);
  const V3 right = Normalize(Cross({0, 1, 0}, f));
  const V3 up = Cross(f, right);
  return Normalize(e + f * zoom + right * uv.x + up * uv.y - e);
}

float Fold(V3 p) {
  for (int i = 0; i < 15; ++i) {
    if (p.x + p.y < 0) p = {-p.y, -p.x, p.z};
    if (p.x + p.z < 0) p = {-p.z, p.y, -p.x};
    if (p.y + p.z < 0) p = {p.x, -p.z, -p.y};
    p = p * 2 + -3.0f;
  }
  return Length(p) * std::pow(2.0f, -15.0f);
}

// A ray-marched colour, empty when a step's distance is so close to a
// threshold that rounding decides how the march ends.
using Marched = std::optional<V3>;

bool Near(float d, float threshold) { return std::fabs(d - threshold) < 2e-3f * threshold; }

Marched Sierpinski(V2 c, float tau) {
  const V2 uv = c * 0.05f;
  const V2 xz = Turn({-40, -10}, -tau * 2 * kNimbraPi / 10);
  const V3 eye{xz.x, 30.1f, xz.y};
  const V3 dir = CameraRay(uv, eye, {0, 1, 0}, 1);
  float dist = 0, dmin = 3e18f;
  V3 p, pmin = eye;
  int steps = 100;
  bool hit = false;
  for (int i = 0; i < 100; ++i) {
    p = eye + dir * dist;
    const V2 yz = Turn({p.y, p.z}, 0.20f * kNimbraPi);
    p = {p.x, yz.x, yz.y};
    const V2 yx = Turn({p.y, p.x}, 0.25f * kNimbraPi);
    p = {yx.y, yx.x, p.z};
    const float d = Fold(p);
    if (Near(d, 0.01f) || Near(d, 1000)) return std::nullopt;
    if (d < dmin) {
      dmin = d;
      pmin = p;
    }
    dist += d;
    if (d < 0.01f) {
      hit = true;
      steps = i;
      break;
    }
    if (d > 1000) {
      steps = i;
      break;
    }
  }
  const float n = steps + std::log(std::log(1000.0f)) / std::log(2.0f) - std::log(std::log(Dot(p, p))) / std::log(2.0f);
  V3 col = hit ? V3{0.8f + Length(p) / 8.5f, 1, 0.8f}
               : V3{0.8f + Length(pmin) / 8, 1, 0.8f} / dmin / (15 * (2 + std::sin(3 * tau)));
  col = col / (n / 10);
  const float e = Length(eye - pmin);
  return col / (e * e) * 2000;
}

V2 Hash21(float x) {
  V3 v = Fract(V3{0.2602f, 0.0905f, 0.2019f} * x);
  v = v + Dot(v, V3{v.y, v.z, v.x} + 19.98f);
  return {Fract((v.x + v.y) * v.z), Fract((v.x + v.z) * v.y)};
}

float Tri3(V3 q, float s) {
  const float planar = TriangleDistance({q.x, q.y}, {0, s}, {0.7071f * s, -0.7071f * s}, {-0.7071f * s, -0.7071f * s});
  return planar <= 0 ? std::fabs(q.z) : std::sqrt(planar * planar + q.z * q.z);
}

float Field(V3 p, float tau) {
  const float radius = (std::sin(tau / 6) + 1.1f) * 0.09f;
  float d = 3e18f;
  for (int i = 0; i < 14; ++i) {
    const V2 h = Hash21(static_cast<float>(i));
    V3 q = p - V3{h.x * 80 - 40, h.y * 80 - 40, 15};
    q.y = Mod(q.y, 5);
    q.z = Mod(q.z, 5);
    d = std::min(d, Tri3(q - V3{0, 2.5f, 2.5f}, radius));
  }
  return d;
}

Marched Mirror(V2 c, float tau) {
  const float t = 2 * tau;
  const V2 uv = c * 0.3f;
  const V3 eye = V3{0, 1, -15 * tau} + V3{2 * std::cos(t), 2 * std::sin(t), 1};
  const V3 dir = CameraRay(uv, eye, {0, 1, 0}, -1);
  float dist = 0, dmin = 3e18f;
  V2 closest;
  for (int i = 0; i < 50; ++i) {
    const V3 p = eye + dir * dist;
    const float d = Field(p, tau);
    if (Near(d, 0.02f)) return std::nullopt;
    dist += d;
    if (Near(dist, 1000)) return std::nullopt;
    if (d < dmin) {
      dmin = d;
      closest = {p.x, p.y};
    }
    if (dist > 1000) break;
    if (d < 0.02f) return V3{1, 1, 1};
  }
  const V2 xy = (closest + 40) * (1 / 80.0f);
  const float a = 2 * (xy.x + xy.y + tau);
  const V3 col = V3{std::sin(a), std::sin(a + 2), std::sin(a + 4)} * 0.5f + 0.5f;
  return col * std::pow(dmin + 1, -2.0f);
}

// The lit triangle showing picture col.
Rgba NimbraLit(const Lights& l, const Surface& s, V3 col, const Fragment& f) {
  const V3 n = f.front ? f.normal : -f.normal;
  const Lit lit = Phong(l, s, f.position, n, Normalize(-f.position), s.colour * col, col);
  const V3 c = lit.ambdiff + lit.highlight;
  return {MinOne(c.x), MinOne(c.y), MinOne(c.z), 1};
}

// The post-processing pass.
V2 Bend(V2 uv, float k) {
  const V2 c = uv + -0.5f;
  return c * (1 + Dot(c, c) * k) + 0.5f;
}

float Grain(V2 uv, float time) {
  const float x = (uv.x + 4) * (uv.y + 4) * (10 * time);
  return (Mod((Mod(x, 13) + 1) * (Mod(x, 123) + 1), 0.01f) - 0.005f) * 16;
}

float PassRandom(V2 v) { return Fract(std::sin(Dot(v, V2{12.9898f, 78.233f})) * 43758.5453123f); }

// The pass's colour after the lens, for a fragment at texture coordinate uv.
V3 PassEffects(V3 colour, V2 uv, float time, float yres) {
  colour = colour * (1 - Grain(uv, time));
  const float n = yres * 1.3f;
  const float sx = std::sin(uv.y * n), sy = std::cos(uv.y * n);
  colour = colour + colour * V3{sx, sy, sx} * 0.3f;
  colour = colour + colour * (PassRandom(uv * time) * 0.2f);
  return colour + colour * (std::sin(110 * time) * 0.0003f);
}

using Mat4 = std::array<float, 16>;  // column-major, as GL takes them
using Mat3 = std::array<float, 9>;
constexpr Mat4 kIdentity4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr Mat3 kIdentity3 = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// How the quad is drawn: its object rectangle, which MVP spreads over the
// whole target (mirrored in x when asked, so that the quad shows its back),
// and the other two matrices of the vertex stage.
struct View {
  V2 lo{-1, -1}, hi{1, 1};
  bool mirrored = false;
  Mat4 modelView = kIdentity4;
  Mat3 normalMatrix = kIdentity3;
  int width = kSize, height = kSize;
};

// What reaches the fragment at the centre of pixel (i, j), row 0 at the bottom.
Fragment FragmentAt(const View& v, int i, int j) {
  const float s = (i + 0.5f) / v.width, t = (j + 0.5f) / v.height;
  const float u = v.mirrored ? 1 - s : s;
  const V2 object{v.lo.x + (v.hi.x - v.lo.x) * u, v.lo.y + (v.hi.y - v.lo.y) * t};
  const Mat4& m = v.modelView;
  const auto turn = [&m](V3 a) {
    return V3{m[0] * a.x + m[4] * a.y + m[8] * a.z, m[1] * a.x + m[5] * a.y + m[9] * a.z,
              m[2] * a.x + m[6] * a.y + m[10] * a.z};
  };
  const float dx = (v.hi.x - v.lo.x) / v.width * (v.mirrored ? -1 : 1);
  const Mat3& n = v.normalMatrix;
  return {object,
          {u, t},
          turn({object.x, object.y, 0}) + V3{m[12], m[13], m[14]},
          Normalize({n[6], n[7], n[8]}),
          turn({dx, 0, 0}),
          turn({0, (v.hi.y - v.lo.y) / v.height, 0}),
          !v.mirrored};
}

// A manager holding the engine's library and the demo's programs, a small
// off-screen target and a quad over all of it: object x, y in -1..1 are the
// clip coordinates, texture coordinates 0..1.
class DemoShaders : public ::testing::Test {
 protected:
  void SetUp() override {
    gs = gls::NewGLS();
    ASSERT_NE(gs, nullptr);
    sm.Init(*gs);
    ASSERT_TRUE(sm.AddDefaultShaders().ok());
    RegisterDemoShaders(sm);
  }

  void Target(GLint format, int width = kSize, int height = kSize) {
    target_.emplace(*gs, width, height, format, false);  // the previous one goes first
  }

  // Four vertices of position (location 0), normal (1) and texture
  // coordinates (0 to `span`): the view's rectangle at z = 0, facing +z.
  void Quad(GLuint texcoordLocation, const View& view = {}, float span = 1) {
    const V2 lo = view.lo, hi = view.hi;
    const std::vector<float> v = {
        lo.x, lo.y, 0, 0, 0, 1, 0,    0,  // position, normal, texcoord
        hi.x, lo.y, 0, 0, 0, 1, span, 0,  //
        lo.x, hi.y, 0, 0, 0, 1, 0,    span,  //
        hi.x, hi.y, 0, 0, 0, 1, span, span,
    };
    gs->BindVertexArray(gs->GenVertexArray());
    gs->BindBuffer(GL_ARRAY_BUFFER, gs->GenBuffer());
    gs->BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v, GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    const GLuint locations[] = {0, 1, texcoordLocation};
    const GLint sizes[] = {3, 3, 2};
    const uint32_t offsets[] = {0, 3 * sizeof(float), 6 * sizeof(float)};
    for (int i = 0; i < 3; ++i) {
      gs->EnableVertexAttribArray(locations[i]);
      gs->VertexAttribPointer(locations[i], sizes[i], GL_FLOAT, false, stride, offsets[i]);
    }
  }

  GLint Location(const char* name) { return gs->GetUniformLocation(gs->Prog()->Handle(), name); }

  // The view's matrices: MVP puts its rectangle over the whole target.
  void SceneUniforms(const View& view, const Lights& lights) {
    const float flip = view.mirrored ? -1 : 1;
    const float sx = flip * 2 / (view.hi.x - view.lo.x), sy = 2 / (view.hi.y - view.lo.y);
    const float mvp[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, -sx * (view.hi.x + view.lo.x) / 2,
                           -sy * (view.hi.y + view.lo.y) / 2, 0, 1};
    const V3 point[3] = {lights.pointColour, lights.pointPosition, {lights.linearDecay, lights.quadraticDecay, 0}};
    gs->UniformMatrix4fv(Location("ModelViewMatrix"), 1, false, view.modelView.data());
    gs->UniformMatrix4fv(Location("MVP"), 1, false, mvp);
    gs->UniformMatrix3fv(Location("NormalMatrix"), 1, false, view.normalMatrix.data());
    gs->Uniform3fv(Location("AmbientLightColor"), 1, &lights.ambient.x);
    gs->Uniform3fv(Location("PointLight"), 3, &point[0].x);
  }

  // The material drawn over the whole target, without blending; an ambient
  // light of `ambient` and a black point light, so that a lit colour is the
  // picture times the ambient light.
  Pixels Draw(material::Standard& m, GLint format = GL_RGBA8, float ambient = 1) {
    Lights lights;
    lights.ambient = {ambient, ambient, ambient};
    return Draw(m, View{}, lights, format);
  }

  // The material drawn over the view, from both sides, without blending.
  Pixels Draw(material::Standard& m, const View& view, const Lights& lights, GLint format = GL_RGBA32F) {
    Target(format, view.width, view.height);
    Quad(3, view);
    m.SetBlending(material::Blending::None);
    m.SetSide(material::Side::Double);
    const auto set = sm.SetProgram(DemoSpecs(m.Shader(), m.TextureCount()));
    EXPECT_TRUE(set.ok()) << set.error().message;
    SceneUniforms(view, lights);
    m.RenderSetup(*gs);
    return Render();
  }

  Pixels Render() {
    target_->Clear(0.25f, 0.25f, 0.25f, 0.25f);
    gs->DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    return target_->Floats();
  }

  std::unique_ptr<gls::GLS> gs;
  renderer::Shaman sm;  // after gs: its programs go first
  std::optional<testsupport::OffscreenTarget> target_;  // after gs, which it needs when it goes
};

// The object x (or y) at the centre of pixel i.
float Object(int i) { return -1 + 2 * (i + 0.5f) / kSize; }

TEST_F(DemoShaders, EveryProgramBuildsForTheDemosLightsAndTextures) {
  const struct {
    const char* program;
    int textures;
  } cases[] = {
      {"shaderNimbra", 0}, {"shaderBloom", 1}, {"shaderScroll", 2}, {"shaderWarp", 0}, {"shaderHeartBeat", 1},
  };
  for (const auto& c : cases) {
    const auto set = sm.SetProgram(DemoSpecs(c.program, c.textures));
    EXPECT_TRUE(set.ok()) << c.program << ": " << (set.ok() ? "" : set.error().message);
  }
}

TEST_F(DemoShaders, ThePostProcessingPairBuildsAsWritten) {
  auto program = gs->NewProgram();
  program->AddShader(GL_VERTEX_SHADER, ReadSource("orvppvert"));
  program->AddShader(GL_FRAGMENT_SHADER, ReadSource("orvppfrag"));
  const auto built = program->Build();
  EXPECT_TRUE(built.ok()) << built.error().message;
}

TEST_F(DemoShaders, MaterialsUploadTheirValuesAfterTheStandardSetUp) {
  struct Expected {
    const char* uniform;
    std::vector<float> values;
  };
  const struct {
    const char* label;
    std::function<std::shared_ptr<UniformMaterial>()> make;
    int textures;
    std::vector<Expected> uniforms;
  } cases[] = {
      {"scroll", [] { return NewScrollMaterial(kWhite); }, 2, {}},
      {"bloom",
       [] {
         auto m = NewBloomMaterial(kWhite);
         m->fTime = 1.25f;
         return m;
       },
       1,
       {{"bloomTime", {1.25f}}}},
      {"fresh warp", [] { return NewWarpMaterial(kWhite); }, 0, {{"warpTime", {0}}, {"warpFade", {1}}}},
      {"warp",
       [] {
         auto m = NewWarpMaterial(kWhite);
         m->fTime = 3.5f;
         m->fFade = 0.25f;
         return m;
       },
       0,
       {{"warpTime", {3.5f}}, {"warpFade", {0.25f}}}},
      {"nimbra",
       [] {
         auto m = NewNimbraMaterial(kWhite);
         m->fTime = 52.5f;
         m->fScene = 9;
         m->fSceneTime = 0.75f;
         return m;
       },
       0,
       {{"nimbraTime", {52.5f}}, {"nimbraScene", {9}}, {"nimbraSceneTime", {0.75f}}}},
      {"fresh heartbeat",
       [] { return NewHeartBeatMaterial(kWhite); },
       1,
       {{"heartbeatTime", {0}},
        {"heartbeatHue", {0.3f}},
        {"heartbeatSpeed", {8}},
        {"heartbeatSize", {1}},
        {"heartbeatCenter", {0.5f, 0}}}},
      {"heartbeat",
       [] {
         auto m = NewHeartBeatMaterial(kWhite);
         m->fTime = 2;
         m->fHue = 1;
         m->fSpeed = 3;
         m->fSize = 2;
         m->fCenter = {0, -1};
         return m;
       },
       1,
       {{"heartbeatTime", {2}},
        {"heartbeatHue", {1}},
        {"heartbeatSpeed", {3}},
        {"heartbeatSize", {2}},
        {"heartbeatCenter", {0, -1}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto m = c.make();
    material::Standard plain(m->Shader(), kWhite);
    for (int i = 0; i < c.textures; ++i) {
      auto tex = Texture([](int, int) { return image::Pixel{}; }, 1, 1);
      m->AddTexture(tex);
      plain.AddTexture(tex);
    }
    ASSERT_TRUE(sm.SetProgram(DemoSpecs(m->Shader(), c.textures)).ok());

    const gls::Stats before = gs->Stats();
    plain.RenderSetup(*gs);
    const uint64_t standardSets = (gs->Stats() - before).Unisets;
    const gls::Stats mid = gs->Stats();
    m->RenderSetup(*gs);
    EXPECT_EQ((gs->Stats() - mid).Unisets, standardSets + c.uniforms.size());

    for (const Expected& e : c.uniforms) {
      const GLint location = Location(e.uniform);
      ASSERT_GE(location, 0) << e.uniform;
      std::vector<float> got(e.values.size(), -99);
      gls::glGetUniformfv(gs->Prog()->Handle(), location, got.data());
      EXPECT_EQ(got, e.values) << e.uniform;
    }
  }
}

TEST_F(DemoShaders, AUniformTheProgramLacksIsSkippedQuietly) {
  auto m = NewBloomMaterial(kWhite);
  m->SetShader("shaderWarp");  // no "bloomTime" there
  ASSERT_TRUE(sm.SetProgram(DemoSpecs("shaderWarp", 0)).ok());
  const gls::Stats before = gs->Stats();
  m->RenderSetup(*gs);
  EXPECT_EQ((gs->Stats() - before).Unisets, 2u);  // "Material" and the skipped "bloomTime"
}

TEST_F(DemoShaders, BloomBreathesFromThePlainTextureToFourTimesIt) {
  const auto pattern = [](int x, int y) {
    return image::Pixel{static_cast<uint8_t>(20 * x), static_cast<uint8_t>(30 * y), 90, 255};
  };
  const auto flat = [](int, int) { return image::Pixel{40, 20, 10, 128}; };
  const struct {
    const char* label;
    float time;
    std::function<image::Pixel(int, int)> texel;
    float gain;  // on every channel, up to the target's 1
  } cases[] = {
      {"no blur at 3 pi / 2", 1.5f * kPi, pattern, 1},
      // Spread 0.8, intensity 3: a flat texture quadruples, at the borders too.
      {"full blur at pi / 2", 0.5f * kPi, flat, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto m = NewBloomMaterial(kWhite);
    m->AddTexture(Texture(c.texel));
    m->fTime = c.time;
    const Pixels px = Draw(*m);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const image::Pixel t = c.texel(x, y);
        const Rgba got = At(px, x, y);
        const float want[4] = {Unit(t.R), Unit(t.G), Unit(t.B), Unit(t.A)};
        const float have[4] = {got.r, got.g, got.b, got.a};
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(have[k], std::min(1.0f, want[k] * c.gain), 1.5f / 255) << x << "," << y;
      }
    }
  }
}

// The red or white glow at object (x, y) for the default centre, speed and size.
float HeartbeatGlow(float time, float x, float y) {
  const float a = std::fmod(time * 8, 4 * kPi);
  const float ring = a < 2 * kPi ? std::fabs(std::sin(a) / 1.5f) : 0;
  return std::pow(0.001f, (std::hypot(x - 0.5f, y) - ring) * 0.6f);
}

TEST_F(DemoShaders, HeartbeatGlowsAroundItsCentreAndCutsOutBlackTexels) {
  // Black and warm texels in a checker; the texture is sampled upside down.
  const auto texel = [](int x, int y) {
    return (x + y) % 2 ? image::Pixel{0, 0, 0, 255} : image::Pixel{200, 100, 50, 255};
  };
  const struct {
    const char* label;
    float time;
    float hue;
    std::function<Rgba(Rgba t, float glow)> want;  // for a warm texel; black ones get alpha 0 once time runs
  } cases[] = {
      {"off at time 0", 0, 0.3f, [](Rgba t, float) { return t; }},
      {"red", 0.1f, 0.3f, [](Rgba t, float c) { return Rgba{c + t.r, t.g, t.b, 1}; }},
      {"white", 0.1f, 1.0f,
       [](Rgba t, float c) {
         const float w = std::cbrt(1 - std::exp(-c));
         return Rgba{w + t.r / 2, w + t.g / 2, w + t.b / 2, 1};
       }},
      {"a hue between the modes shows the texture", 0.1f, 0.5f, [](Rgba t, float) { return t; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto m = NewHeartBeatMaterial(kWhite);
    m->AddTexture(Texture(texel));
    m->fTime = c.time;
    m->fHue = c.hue;
    const Pixels px = Draw(*m);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const image::Pixel t = texel(x, kSize - 1 - y);
        const Rgba got = At(px, x, y);
        if (t.R == 0) {
          EXPECT_EQ(got.a, c.time == 0 ? 1.0f : 0.0f) << x << "," << y;
          continue;
        }
        Rgba want = c.want({Unit(t.R), Unit(t.G), Unit(t.B), Unit(t.A)}, HeartbeatGlow(c.time, Object(x), Object(y)));
        const float have[4] = {got.r, got.g, got.b, got.a};
        const float expect[4] = {want.r, want.g, want.b, want.a};
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(have[k], std::min(1.0f, expect[k]), 2.0f / 255) << x << "," << y;
      }
    }
  }
}

TEST_F(DemoShaders, ScrollShowsTheBackgroundThroughTheLettersOnly) {
  // Text columns: black, white, grey, and green (no red: still a hole).
  const image::Pixel text[] = {{0, 0, 0, 255}, {255, 255, 255, 255}, {128, 128, 128, 255}, {0, 255, 0, 255}};
  const auto letter = [&](int x, int) { return text[x / 2]; };
  // The background is read at half the texture coordinates: its lower-left
  // quarter, texel for texel.
  const auto background = [](int x, int y) {
    return image::Pixel{static_cast<uint8_t>(16 * x), static_cast<uint8_t>(255 - 16 * y), 77, 255};
  };
  auto m = NewScrollMaterial(kWhite);
  m->AddTexture(Texture(background, 2 * kSize, 2 * kSize));
  m->AddTexture(Texture(letter));
  const Pixels px = Draw(*m);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const image::Pixel g = text[x / 2];
      const image::Pixel b = background(x, y);
      const Rgba got = At(px, x, y);
      if (g.R == 0) {
        EXPECT_EQ(got.r + got.g + got.b + got.a, 0.0f) << x << "," << y;
        continue;
      }
      EXPECT_NEAR(got.r, Unit(b.R) * Unit(g.R), 1.5f / 255) << x << "," << y;
      EXPECT_NEAR(got.g, Unit(b.G) * Unit(g.G), 1.5f / 255) << x << "," << y;
      EXPECT_NEAR(got.b, Unit(b.B) * Unit(g.B), 1.5f / 255) << x << "," << y;
      EXPECT_EQ(got.a, 1.0f) << x << "," << y;
    }
  }
}

bool Finite(const Pixels& px) {
  for (float v : px)
    if (!std::isfinite(v)) return false;
  return true;
}

float MaxDifference(const Pixels& a, const Pixels& b) {
  float most = 0;
  for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::fabs(a[i] - b[i]));
  return most;
}

TEST_F(DemoShaders, WarpIsOpaqueOnlyWhereItShowsSomething) {
  const struct {
    float time;
    float fade;
    float minMean;  // of the opaque pixels' brightest channel; half the flash's blue halfway through it
  } cases[] = {
      {0, 1, 0},      {2.8f, 1, 0},     {3.5f, 1, 0}, {4.35f, 1, 0.5f}, {4.4999f, 1, 0.8f}, {4.5f, 1, 0},
      {4.5001f, 1, 0.8f}, {5, 1, 0}, {10, 1, 0},   {22, 1, 0},       {4.35f, 0, 0},      {10, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(util::Sprintf("time %g fade %g", c.time, c.fade));
    auto m = NewWarpMaterial(kWhite);
    m->fTime = c.time;
    m->fFade = c.fade;
    const Pixels px = Draw(*m, GL_RGBA32F);
    ASSERT_TRUE(Finite(px));
    float sum = 0;
    int opaque = 0;
    for (int i = 0; i < kSize * kSize; ++i) {
      const Rgba p = At(px, i % kSize, i / kSize);
      const float top = std::max({p.r, p.g, p.b});
      if (p.a == 0) {
        EXPECT_EQ(top, 0.0f);
        continue;
      }
      EXPECT_EQ(p.a, 1.0f);
      EXPECT_GE(top, 0.005f);
      sum += top;
      ++opaque;
    }
    if (c.fade == 0) {
      EXPECT_EQ(opaque, 0);
    }
    if (c.minMean > 0) {
      ASSERT_EQ(opaque, kSize * kSize);  // the flash covers everything
      EXPECT_GE(sum / opaque, c.minMean);
    }
  }
}

TEST_F(DemoShaders, NimbraIsBlackOutsideItsPictureScenesAndWithoutLight) {
  const struct {
    float scene;
    float time;
    float ambient;
  } cases[] = {
      {0, 1, 1},  {3, 20, 1},  {5, 35, 1},  {20, 148, 1}, {-1, 1, 1},
      {6, 45, 0}, {9, 60, 0}, {13, 100, 0}, {17, 120, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(util::Sprintf("scene %g time %g ambient %g", c.scene, c.time, c.ambient));
    auto m = NewNimbraMaterial(kWhite);
    m->fScene = c.scene;
    m->fTime = c.time;
    const Pixels px = Draw(*m, GL_RGBA32F, c.ambient);
    for (int i = 0; i < kSize * kSize; ++i) {
      const Rgba p = At(px, i % kSize, i / kSize);
      EXPECT_EQ(p.r + p.g + p.b, 0.0f);
      EXPECT_EQ(p.a, 1.0f);
    }
  }
}

TEST_F(DemoShaders, NimbraPicturesStayFiniteAndTheFractalFadeEndsOnTheFractal) {
  const auto picture = [&](float scene, float time, float sceneTime) {
    auto m = NewNimbraMaterial(kWhite);
    m->fScene = scene;
    m->fTime = time;
    m->fSceneTime = sceneTime;
    return Draw(*m, GL_RGBA32F);
  };
  const struct {
    float scene;
    float time;
  } sweep[] = {{6, 38.5f}, {6, 39.9f}, {7, 40}, {7, 40.1f}, {6, 45}, {8, 52.9f}, {9, 53},
               {10, 54}, {12, 90}, {13, 113}, {18, 147.5f}};
  bool lit = false;
  for (const auto& s : sweep) {
    const Pixels px = picture(s.scene, s.time, 0.5f);
    EXPECT_TRUE(Finite(px)) << "scene " << s.scene << " time " << s.time;
    for (float v : px) lit = lit || (v > 0 && v < 1);
  }
  EXPECT_TRUE(lit);

  // Over the one-second scene the triangles give way to the fractal, and a
  // last frame past the second stays on the fractal.
  const Pixels penrose = picture(7, 53, 0);
  const Pixels fractal = picture(9, 53, 0);
  ASSERT_GT(MaxDifference(penrose, fractal), 0.1f);
  EXPECT_LT(MaxDifference(picture(8, 53, 0), penrose), 1e-5f);
  EXPECT_LT(MaxDifference(picture(8, 53, 1), fractal), 1e-5f);
  EXPECT_LT(MaxDifference(picture(8, 53, 1.05f), fractal), 1e-5f);
}


// ---- Pictures against their formulas ----

using WantFn = std::function<std::optional<Rgba>(int i, int j)>;

// Every pixel of the drawn picture against `want`, within `tol` (relative
// above 1). `want` gives nothing for a pixel whose colour a threshold met
// within rounding decides; at most `skipMax` of those. Returns the mean
// difference over the channels compared, which shows a bias smaller than `tol`.
float ExpectPicture(const Pixels& px, const View& v, const WantFn& want, float tol, int skipMax = 0) {
  int bad = 0, skipped = 0;
  double bias = 0;
  for (int j = 0; j < v.height; ++j) {
    for (int i = 0; i < v.width; ++i) {
      const std::optional<Rgba> w = want(i, j);
      if (!w) {
        ++skipped;
        continue;
      }
      const Rgba g = At(px, i, j, v.width);
      const float got[4] = {g.r, g.g, g.b, g.a}, exp[4] = {w->r, w->g, w->b, w->a};
      float err = 0;
      for (int k = 0; k < 4; ++k) {
        err = std::max(err, std::fabs(got[k] - exp[k]) / std::max(1.0f, std::fabs(exp[k])));
        bias += got[k] - exp[k];
      }
      if (!(err <= tol) && bad++ < 3) {
        ADD_FAILURE() << "pixel " << i << "," << j << ": got " << g.r << " " << g.g << " " << g.b << " " << g.a
                      << ", want " << w->r << " " << w->g << " " << w->b << " " << w->a;
      }
    }
  }
  EXPECT_EQ(bad, 0) << "of " << v.width * v.height << " pixels";
  EXPECT_LE(skipped, skipMax);
  const int compared = v.width * v.height - skipped;
  return compared > 0 ? static_cast<float>(bias / (4.0 * compared)) : 0;
}

// The triangle's picture at pixel (i, j) of the view, before lighting.
std::optional<V3> NimbraPicture(const View& v, int i, int j, float scene, float tau, float sceneTime) {
  const int s = static_cast<int>(scene);
  const V2 p = FragmentAt(v, i, j).object;
  const auto penrose = [&]() -> std::optional<V3> {
    const auto at = [&](int x, int y) { return PenroseDistances(FragmentAt(v, x, y).object, tau); };
    const PenroseSides d = at(i, j), x0 = at(i & ~1, j), x1 = at(i | 1, j), y0 = at(i, j & ~1), y1 = at(i, j | 1);
    PenroseSides w;
    for (int k = 0; k < 7; ++k)
      for (int e = 0; e < 3; ++e) w[k][e] = std::fabs(x1[k][e] - x0[k][e]) + std::fabs(y1[k][e] - y0[k][e]);
    const std::optional<float> g = PenroseGrey(p, d, w);
    if (!g) return std::nullopt;
    return V3{*g, *g, *g};
  };
  if (s == 6 || s == 7) return penrose();
  if (s == 8) {
    const std::optional<V3> a = penrose(), b = Sierpinski(p, tau);
    if (!a || !b) return std::nullopt;
    return Mix(*a, *b, Smoothstep(0, 1, Clamp(sceneTime, 0, 1)));
  }
  if (s >= 9 && s <= 12) return Sierpinski(p, tau);
  if (s >= 13 && s <= 19) return Mirror(p, tau);
  return V3{};
}


// A turn by a about y after b about x (column-major).
Mat3 Rotation(float a, float b) {
  const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  const float rows[3][3] = {{ca, sa * sb, sa * cb}, {0, cb, -sb}, {-sa, ca * sb, ca * cb}};
  Mat3 m;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) m[c * 3 + r] = rows[r][c];
  return m;
}

// The rectangle lo..hi over a target of width × height, identity matrices.
View Over(V2 lo, V2 hi, int width, int height) {
  View v;
  v.lo = lo;
  v.hi = hi;
  v.width = width;
  v.height = height;
  return v;
}

// The rectangle seen through matrices that are not the identity: a
// model-view that turns, shrinks and moves it in front of the camera, and a
// normal matrix that turns alike but scales by `normalScale` (so the vertex
// stage must normalise; a negative scale turns the normal away).
View Tilted(V2 lo, V2 hi, int width, int height, float normalScale = 2.5f) {
  View v = Over(lo, hi, width, height);
  const Mat3 r = Rotation(0.5f, -0.3f);
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k < 3; ++k) {
      v.modelView[c * 4 + k] = 0.8f * r[c * 3 + k];
      v.normalMatrix[c * 3 + k] = normalScale * r[c * 3 + k];
    }
  }
  v.modelView[12] = 0.3f;
  v.modelView[13] = -0.2f;
  v.modelView[14] = -2.5f;
  return v;
}

View Mirrored(View v) {
  v.mirrored = true;
  return v;
}

// A dim ambient light and a coloured point light up and to the right.
Lights Lamp() {
  Lights l;
  l.ambient = {0.3f, 0.25f, 0.2f};
  l.pointColour = {0.9f, 0.8f, 0.7f};
  l.pointPosition = {1.5f, 2, 0.5f};
  l.linearDecay = 0.1f;
  l.quadraticDecay = 0.05f;
  return l;
}

// A material with every colour of its own and a broad highlight.
Surface Coloured(float opacity = 1) {
  return {{0.9f, 0.7f, 0.5f}, {0.7f, 0.6f, 0.5f}, {0.05f, 0.1f, 0.02f}, 5, opacity};
}

template <typename M>
void Apply(M& m, const Surface& s) {
  m.SetColor({s.colour.x, s.colour.y, s.colour.z});
  m.SetSpecularColor({s.specular.x, s.specular.y, s.specular.z});
  m.SetEmissiveColor({s.emissive.x, s.emissive.y, s.emissive.z});
  m.SetShininess(s.shininess);
  m.SetOpacity(s.opacity);
}

// Texels with no two neighbours alike, so that every tap of a blur shows.
image::Pixel Pattern(int x, int y) {
  return {static_cast<uint8_t>((x * 37 + y * 91) % 256), static_cast<uint8_t>((x * x * 13 + y * 7) % 256),
          static_cast<uint8_t>((x * 5 + y * y * 29) % 256), static_cast<uint8_t>(128 + (x * 11 + y * 3) % 128)};
}

TEST_F(DemoShaders, BloomAddsANineByNineBlurWhoseSpreadAndStrengthBreathe) {
  const View v = Over({-1, -1}, {1, 1}, 16, 12);  // the texture's size: one texel per pixel
  // Spread and intensity (1 + sin) × (0.4, 1.5): none, the most, and between.
  for (float time : {1.5f * kPi, 0.5f * kPi, 0.3f, 2.0f, 4.0f, 5.5f}) {
    SCOPED_TRACE(time);
    auto m = NewBloomMaterial(kWhite);
    m->AddTexture(Texture(Pattern, v.width, v.height));
    m->fTime = time;
    const Pixels px = Draw(*m, v, Lights{});
    ExpectPicture(px, v, [&](int i, int j) { return Bloom(Pattern, v.width, v.height, FragmentAt(v, i, j), time); },
                  1e-4f);
  }
}

// Rock-like texels and the near-black ones around the cut-out threshold of 0.01.
image::Pixel RockTexel(int x, int y) {
  const image::Pixel kinds[] = {{0, 0, 0, 255}, {2, 2, 2, 255}, {3, 0, 0, 255},    {0, 3, 0, 255},
                                {0, 0, 3, 200}, {200, 100, 50, 255}, {40, 180, 220, 128}};
  return kinds[(x + 3 * y) % 7];
}

TEST_F(DemoShaders, HeartbeatSwellsTwiceThenRestsInEachCycleAndCutsOutNearBlack) {
  // The mesh's own x, y, not the camera's, place the glow.
  const View v = Tilted({-1.5f, -1.2f}, {1.1f, 0.4f}, 14, 10);
  // The beat phase a = time × speed modulo 4 pi; the ring swells while a < 2 pi.
  const auto at = [](float a, float speed) { return a / speed; };
  const struct {
    const char* label;
    Heartbeat h;
  } cases[] = {
      {"off at time 0, black texels kept", {0, 0.3f, 8, 1, {0.5f, 0}}},
      {"still off below a thousandth", {0.0009f, 0.3f, 8, 1, {0.5f, 0}}},
      {"on above it", {0.0011f, 0.3f, 8, 1, {0.5f, 0}}},
      {"red, first swell", {at(0.8f, 8), 0.3f, 8, 2, {0, -1}}},
      {"red, first swell's top", {at(2, 3), 0.3f, 3, 0.7f, {0.25f, 0.5f}}},
      {"red, second swell", {at(4, 8), 0.3f, 8, 2, {0, -1}}},
      {"red, resting", {at(7.5f, 8), 0.3f, 8, 2, {0, -1}}},
      {"red, resting to the cycle's end", {at(11, 5), 0.3f, 5, 1.5f, {-0.5f, 0}}},
      {"red, next cycle", {at(4 * kPi + 1, 8), 0.3f, 8, 2, {0, -1}}},
      {"red below the mode boundary", {at(1, 8), 0.339f, 8, 1, {0, 0}}},
      {"no glow above it", {at(1, 8), 0.341f, 8, 1, {0, 0}}},
      {"no glow below white", {at(1, 8), 0.899f, 8, 1, {0, 0}}},
      {"white above it", {at(1, 8), 0.901f, 8, 1, {0, 0}}},
      {"white, an egg", {0.4f, 1, 64.3f, 0.05f, {0, 0}}},
      {"white, resting", {at(9, 6), 1, 6, 3, {0.2f, -0.3f}}},
  };
  const auto texture = Texture(RockTexel, v.width, v.height);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto m = NewHeartBeatMaterial(kWhite);
    m->AddTexture(texture);
    m->fTime = c.h.time;
    m->fHue = c.h.hue;
    m->fSpeed = c.h.speed;
    m->fSize = c.h.size;
    m->fCenter = {c.h.centre.x, c.h.centre.y};
    const Pixels px = Draw(*m, v, Lights{});
    ExpectPicture(px, v,
                  [&](int i, int j) {
                    const Fragment f = FragmentAt(v, i, j);
                    // Sampled upside down.
                    return HeartbeatOf(c.h, Texel(RockTexel(i, v.height - 1 - j)), f.object);
                  },
                  1e-4f);
  }
}

TEST_F(DemoShaders, ScrollLightsTheLettersFromEitherSide) {
  // Text columns: black, the faintest grey (still a letter), white, grey,
  // green without red (a hole), red alone.
  const image::Pixel text[] = {{0, 0, 0, 255},     {1, 1, 1, 255}, {255, 255, 255, 255},
                               {128, 128, 128, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}};
  const auto letter = [&](int x, int) { return text[x % 6]; };
  const View front = Tilted({-1.3f, -0.5f}, {1.9f, 0.5f}, 12, 8);
  const struct {
    const char* label;
    View view;
    float opacity;
  } cases[] = {
      {"front", front, 1},
      {"normal turned away: lit from the face's side", Tilted({-1.3f, -0.5f}, {1.9f, 0.5f}, 12, 8, -2.5f), 1},
      {"back", Mirrored(front), 1},
      {"half opaque", front, 0.5f},
  };
  const Lights lamp = Lamp();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const View& v = c.view;
    auto m = NewScrollMaterial(kWhite);
    const Surface s = Coloured(c.opacity);
    Apply(*m, s);
    // Read at half the texture coordinates: texel for texel.
    m->AddTexture(Texture(Pattern, 2 * v.width, 2 * v.height));
    m->AddTexture(Texture(letter, v.width, v.height));
    const Pixels px = Draw(*m, v, lamp);
    ExpectPicture(px, v,
                  [&](int i, int j) {
                    const Fragment f = FragmentAt(v, i, j);
                    const int x = static_cast<int>(f.texcoord.x * v.width);
                    const int y = static_cast<int>(f.texcoord.y * v.height);
                    return Scroll(lamp, s, Texel(Pattern(x, y)), Texel(letter(x, v.height - 1 - y)), f);
                  },
                  1e-4f);
  }
}

// The demo's warp plane, 16 × 9, and its middle.
View WarpPlane() { return Over({-8, -4.5f}, {8, 4.5f}, 32, 18); }

View WarpMiddle() { return Tilted({-1.2f, -0.675f}, {1.2f, 0.675f}, 16, 9); }

TEST_F(DemoShaders, WarpRunsThroughStarsTunnelFlashAndStarField) {
  const struct {
    float time;
    float fade;
    View view;
  } cases[] = {
      {0, 1, WarpPlane()},      {1.7f, 1, WarpPlane()},   {2.9f, 1, WarpPlane()},    {3.2f, 1, WarpPlane()},
      {3.2f, 1, WarpMiddle()},  {3.49f, 0.7f, WarpPlane()}, {3.6f, 1, WarpPlane()},  {4, 1, WarpPlane()},
      {4, 1, WarpMiddle()},     {4.3f, 1, WarpPlane()},   {4.4999f, 1, WarpPlane()}, {4.5001f, 1, WarpPlane()},
      {4.8f, 1, WarpPlane()},   {5, 1, WarpPlane()},      {10, 1, WarpPlane()},      {10, 1, WarpMiddle()},
      {22, 0.4f, WarpPlane()},  {29.5f, 1, WarpPlane()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(util::Sprintf("time %g fade %g on %g x %g", c.time, c.fade, c.view.hi.x - c.view.lo.x,
                               c.view.hi.y - c.view.lo.y));
    auto m = NewWarpMaterial(kWhite);
    m->fTime = c.time;
    m->fFade = c.fade;
    const View& v = c.view;
    const Pixels px = Draw(*m, v, Lights{});
    ExpectPicture(px, v, [&](int i, int j) { return Warp(FragmentAt(v, i, j).object, c.time, c.fade); }, 5e-3f);
  }
}

TEST_F(DemoShaders, WarpIsWhollyTransparentAtFourAndAHalfSeconds) {
  auto m = NewWarpMaterial(kWhite);
  m->fTime = 4.5f;
  const View v = WarpPlane();
  const Pixels px = Draw(*m, v, Lights{});
  EXPECT_EQ(px, Pixels(px.size(), 0.0f));
}

// The triangle's disk, 1.5 around its centre.
View TriangleDisk() { return Over({-1.5f, -1.5f}, {1.5f, 1.5f}, 24, 24); }

TEST_F(DemoShaders, NimbraShowsEachScenesPicture) {
  // Scene, run time and scene time at some moment of the scene.
  const struct {
    float scene;
    float time;
    float sceneTime;
  } cases[] = {
      {-1, 1, 0},       {0, 4, 4},         {1, 8.05f, 0.05f},  {2, 10, 2},       {3, 20, 7},
      {4, 36, 0.5f},    {5, 37.5f, 1},     {5.9f, 38, 1.5f},   {6, 38.5f, 0},    {6, 39.9f, 1.4f},
      {6, 41, 2.5f},    {6.5f, 42, 3.5f},  {7, 45, 2.5f},      {7, 50, 7.5f},    {8, 52.6f, 0.1f},
      {8, 53, 0.5f},    {8, 53.4f, 0.9f},  {8, 53.55f, 1.05f}, {9, 53.6f, 0.1f}, {10, 60, 4.5f},
      {10, 80, 24.5f},  {11, 96, 0.5f},    {12, 100, 2.5f},    {13, 113, 0.5f},  {14, 120, 5.5f},
      {15, 125, 0.5f},  {16, 128, 2.5f},   {17, 135, 4.5f},    {18, 143, 2.5f},  {19, 147.5f, 0},
      {20, 148, 0},     {25, 60, 0},
  };
  const View v = TriangleDisk();
  for (const auto& c : cases) {
    SCOPED_TRACE(util::Sprintf("scene %g time %g scene time %g", c.scene, c.time, c.sceneTime));
    auto m = NewNimbraMaterial(kWhite);
    m->fScene = c.scene;
    m->fTime = c.time;
    m->fSceneTime = c.sceneTime;
    const Pixels px = Draw(*m, v, Lights{});
    ExpectPicture(px, v,
                  [&](int i, int j) -> std::optional<Rgba> {
                    const std::optional<V3> col = NimbraPicture(v, i, j, c.scene, c.time, c.sceneTime);
                    if (!col) return std::nullopt;
                    return NimbraLit(Lights{}, Surface{}, *col, FragmentAt(v, i, j));
                  },
                  3e-3f, v.width * v.height / 20);
  }
}

TEST_F(DemoShaders, NimbraIsLitByTheScenesLightsFromEitherSide) {
  const View front = Tilted({-1.5f, -1.5f}, {1.5f, 1.5f}, 16, 16);
  const struct {
    const char* label;
    float scene;
    float time;
    View view;
  } cases[] = {
      {"black picture: emission and highlight only", 0, 4, front},
      {"black picture, back", 3, 20, Mirrored(front)},
      {"triangles", 7, 45, front},
      {"triangles, back", 7, 45, Mirrored(front)},
      {"fractal", 10, 60, front},
      {"mirror flight", 14, 120, front},
  };
  const Lights lamp = Lamp();
  const Surface s = Coloured();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto m = NewNimbraMaterial(kWhite);
    Apply(*m, s);
    m->fScene = c.scene;
    m->fTime = c.time;
    const View& v = c.view;
    const Pixels px = Draw(*m, v, lamp);
    ExpectPicture(px, v,
                  [&](int i, int j) -> std::optional<Rgba> {
                    const std::optional<V3> col = NimbraPicture(v, i, j, c.scene, c.time, 0);
                    if (!col) return std::nullopt;
                    return NimbraLit(lamp, s, *col, FragmentAt(v, i, j));
                  },
                  3e-3f, v.width * v.height / 20);
  }
}

// The post-processing pass over a square texture of size² texels.
class PostPass : public DemoShaders {
 protected:
  Pixels Pass(const std::vector<float>& texels, float time, int size = kSize) {
    return Pass(texels, time, {size, size, GL_NEAREST, 1080});
  }

  struct Setting {
    int textureSize;  // texels on a side
    int targetSize;
    GLint filter;
    float yres;
    float span = 1;  // of the texture coordinates over the target
  };

  Pixels Pass(const std::vector<float>& texels, float time, const Setting& set) {
    if (!program_) {
      program_ = gs->NewProgram();
      program_->AddShader(GL_VERTEX_SHADER, ReadSource("orvppvert"));
      program_->AddShader(GL_FRAGMENT_SHADER, ReadSource("orvppfrag"));
      const auto built = program_->Build();
      EXPECT_TRUE(built.ok()) << built.error().message;
    }
    Target(GL_RGBA32F, set.targetSize, set.targetSize);
    Quad(2, View{}, set.span);
    gs->UseProgram(*program_);
    gs->ActiveTexture(GL_TEXTURE0);
    gs->BindTexture(GL_TEXTURE_2D, gs->GenTexture());
    gs->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, set.textureSize, set.textureSize, GL_RGBA, GL_FLOAT, texels);
    gs->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, set.filter);
    gs->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, set.filter);
    gs->Uniform1i(Location("screenTexture"), 0);
    gs->Uniform1fv(Location("ppTime"), 1, &time);
    gs->Uniform1fv(Location("ppYres"), 1, &set.yres);
    gs->Disable(GL_BLEND);
    return Render();
  }

  std::unique_ptr<gls::Program> program_;
};

// Vertical stripes of one texel: white on the even columns, black on the odd
// ones, or shades of them when `grey`.
std::vector<float> Stripes(int size, float alpha, bool grey) {
  std::vector<float> texels;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float v = x % 2 ? 0.0f : 1.0f;
      if (grey) {
        texels.insert(texels.end(), {v, v, v, alpha});
      } else {
        texels.insert(texels.end(), {v, 0.5f * v + 0.25f, 0.1f * y, alpha});
      }
    }
  return texels;
}

TEST_F(PostPass, CopiesThePictureUntilTheNinthSecond) {
  const std::vector<float> texels = Stripes(kSize, 0.5f, false);
  for (float time : {0.0f, 8.9f, 9.0f}) {
    std::vector<float> want = texels;
    for (size_t i = 3; i < want.size(); i += 4) want[i] = 1;  // the pass writes opaque pixels
    EXPECT_EQ(Pass(texels, time), want) << time;
  }
}

TEST_F(PostPass, BendsTheChannelsApartAfterTheNinthSecond) {
  constexpr int size = 64;
  const std::vector<float> texels = Stripes(size, 1, true);
  const Pixels px = Pass(texels, 10, size);
  ASSERT_TRUE(Finite(px));
  // Red and blue are read at differently bent places: towards the corners
  // some pixel gets one channel's stripe but not the other's; at the centre
  // nothing bends.
  int fringes = 0;
  for (int i = 0; i < size * size; ++i) {
    const Rgba p = At(px, i % size, i / size, size);
    fringes += (p.r > 0.5f) != (p.b > 0.5f);
  }
  EXPECT_GT(fringes, 0);
  const Rgba centre = At(px, size / 2, size / 2, size);
  EXPECT_EQ(centre.r > 0.5f, centre.b > 0.5f);
}

std::vector<float> Flat(int size, float r, float g, float b) {
  std::vector<float> texels;
  for (int i = 0; i < size * size; ++i) texels.insert(texels.end(), {r, g, b, 1});
  return texels;
}

// Each texel holds its own centre's coordinate along x (or y) in every channel.
std::vector<float> Ramp(int size, bool alongY) {
  std::vector<float> texels;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float v = ((alongY ? y : x) + 0.5f) / size;
      texels.insert(texels.end(), {v, v, v, 1});
    }
  return texels;
}

V2 PixelCentre(int i, int j, int size, float span = 1) { return V2{(i + 0.5f) / size, (j + 0.5f) / size} * span; }

TEST_F(PostPass, AddsGrainAndScanLinesByValue) {
  constexpr int size = 16;
  // The noise is a hash of a sine whose last bits each GL rounds its own way:
  // texture coordinates near 0 keep its argument small, and it exact.
  const struct {
    float time;
    float yres;
  } cases[] = {{9.01f, 1080}, {10, 1080}, {23.7f, 720}, {61.25f, 1080}, {140, 1080}};
  const V3 flat{0.6f, 0.4f, 0.25f};
  for (const auto& c : cases) {
    SCOPED_TRACE(util::Sprintf("time %g, %g lines", c.time, c.yres));
    const float span = 0.02f / c.time;
    const Pixels px = Pass(Flat(size, flat.x, flat.y, flat.z), c.time, {size, size, GL_NEAREST, c.yres, span});
    const View v = Over({-1, -1}, {1, 1}, size, size);
    const float bias = ExpectPicture(px, v,
                                     [&](int i, int j) -> std::optional<Rgba> {
                                       const V3 w = PassEffects(flat, PixelCentre(i, j, size, span), c.time, c.yres);
                                       return Rgba{w.x, w.y, w.z, 1};
                                     },
                                     3e-3f);
    // The whole frame's flicker is a few ten-thousandths.
    EXPECT_LT(std::fabs(bias), 2e-4f);
  }
}

TEST_F(PostPass, BendsEachChannelByItsOwnLens) {
  // Over coordinate ramps read with linear filtering, a channel shows where
  // its lens read; the same pass over white gives the factors to divide out.
  constexpr int texels = 64, size = 32;
  for (float time : {9.5f, 10.3f, 77.0f}) {
    SCOPED_TRACE(time);
    const Pixels white = Pass(Flat(texels, 1, 1, 1), time, {texels, size, GL_LINEAR, 1080});
    const float k = -0.4f;
    const float lens[3] = {k + 0.002f * std::sin(7 * time) + 0.04f, k + 0.002f * std::sin(5 * time),
                           k + 0.002f * std::sin(3 * time) - 0.04f};
    for (bool alongY : {false, true}) {
      const Pixels ramp = Pass(Ramp(texels, alongY), time, {texels, size, GL_LINEAR, 1080});
      int bad = 0;
      for (int j = 0; j < size; ++j) {
        for (int i = 0; i < size; ++i) {
          const Rgba w = At(white, i, j, size), r = At(ramp, i, j, size);
          const float got[3] = {r.r / w.r, r.g / w.g, r.b / w.b};
          for (int ch = 0; ch < 3; ++ch) {
            const V2 at = Bend(PixelCentre(i, j, size), lens[ch]);
            const float want = alongY ? at.y : at.x;
            if (!(std::fabs(got[ch] - want) < 5e-5f) && bad++ < 3) {
              ADD_FAILURE() << "pixel " << i << "," << j << " channel " << ch << ": read at " << got[ch] << ", want "
                            << want;
            }
          }
        }
      }
      EXPECT_EQ(bad, 0) << (alongY ? "along y" : "along x");
    }
  }
}

}  // namespace
}  // namespace demo
