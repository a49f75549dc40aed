/*
 * Holds the demo's fixed texts and turns a scene's progress x into what to draw. FadeAt splits x
 * into four quarters, one per line, each fading in and then out. ScrollAt maps x from 0 to 1 onto
 * every valid start of a 16-character window over the greetings, which are built once on first
 * use.
 */
#include "texts.h"

#include <algorithm>
#include <cmath>

namespace demo {

const std::array<TextLine, 4> kIntroLines = {{
    {0, -0.2f, " KESTRAVO       "},
    {0, -0.2f, "     PROUDLY    "},
    {0, -0.2f, "     PRESENTS   "},
    {0, -0.2f, " ORVALIS        "},
}};

const std::array<TextLine, 4> kCreditLines = {{
    {-0.5f, 0.8f, " IDEAS:\n    PRAVIK\n    TUL"},
    {-0.75f, -0.25f, " CODE:\n    TUL"},
    {1.6f, 0.2f, " GFX:\n    PRAVIK"},
    {0.1f, -1.35f, " MUSIC:\n    VORNIQ SALTEB"},
}};

namespace {

constexpr const char* kGreeted[] = {
    "ZEPHYR",     "NOVA CREW", "DARKSIDE",   "QUASAR", "LUNAR FOLK", "CRYSTAL",    "ORBIT",
    "VECTOR SOUL", "PIXEL TIDE", "NEON RAVEN", "SOLAR WIND", "BYTERS", "GHOSTS",  "IRON LOTUS",
    "ECHO TEAM",  "STAR FORGE", "VOIDERS",   "AMBER DAWN", "CYAN",  "FROSTBITE", "MAGNETIC",
    "NOMADS",     "COBALT",    "HALO",       "ZENITH", "PRISM",
};

std::string BuildGreetings() {
  std::string text = std::string(16, ' ') + "RANDOM FRACTAL GREETINGS FLY OUT TO" + std::string(2, ' ');
  for (size_t i = 0; i < std::size(kGreeted); ++i) {
    if (i > 0) text += " * ";
    text += kGreeted[i];
  }
  return text + std::string(18, ' ');
}

}  // namespace

const std::string& GreetingsText() {
  static const std::string text = BuildGreetings();
  return text;
}

// For negative x the result is negative or zero: Fract(-1.25) is -0.25.
float Fract(float x) { return x - static_cast<float>(static_cast<int32_t>(x)); }

LineFade FadeAt(float x) {
  const auto line = std::min<int32_t>(static_cast<int32_t>(4 * x), 3);
  const float a = 8 * x;
  // An even a rises from 0 to 1 over the first eighth of the quarter, an odd a falls back; x =
  // 0.1875 gives a = 1.5, odd, f = 0.5, grey 127.
  const float f = static_cast<int32_t>(a) % 2 == 0 ? Fract(a) : 1 - Fract(a);
  return {static_cast<size_t>(std::max(line, 0)), static_cast<uint8_t>(static_cast<int32_t>(255 * f))};
}

ScrollWindow ScrollAt(float x, size_t length) {
  // At x = 1, p reaches the last valid start: 328 for the 344-byte greetings.
  const float p = x * static_cast<float>(length - kScrollWindow);
  // A long last frame pushes x past 1; the window stays inside the text.
  const auto start = std::min(static_cast<size_t>(std::max(p, 0.0f)), length - kScrollWindow);
  // A whole p gives offset 32, and the offset shrinks as p's fraction grows: p = 224.21875 gives
  // trunc(32 × 0.78125) = 25.
  return {start, static_cast<int>(32 * (1 - Fract(p)))};
}

}  // namespace demo
