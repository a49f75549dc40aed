// The demo's texts and the arithmetic that animates them: the intro and the
// credits fade line by line, the greetings scroll through a 16-character window.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace demo {

struct TextLine {
  float x, y;  // where the text plane stands while the line shows
  const char* text;
};

extern const std::array<TextLine, 4> kIntroLines;
extern const std::array<TextLine, 4> kCreditLines;

// Leading and trailing spaces let the text enter and leave an empty scroller.
const std::string& GreetingsText();

constexpr int kScrollWindow = 16;  // characters visible at once

// x minus its truncation toward zero.
float Fract(float x);

// Which of four lines shows at progress x of a scene, and its grey: each line
// fades in from black and out again within its quarter of the scene.
struct LineFade {
  size_t line;
  uint8_t grey;
};
LineFade FadeAt(float x);

// The scroller's 16 visible characters at progress x through text of length
// `length`, and the pixel offset at which they are drawn.
struct ScrollWindow {
  size_t start;
  int offset;
};
ScrollWindow ScrollAt(float x, size_t length);

}  // namespace demo
