// An off-screen target for GL tests: a framebuffer that stands for the
// window's, with a colour and, if asked for, a depth buffer, whose pixels
// are read back.
#pragma once

#include <vector>

#include "gls/gls.h"
#include "image/rgba.h"

namespace testsupport {

// The pixel at (x, y), rows counted from the bottom, of the framebuffer
// bound for reading.
image::Pixel ReadPixel(int x, int y);

// Bound, with the viewport over all of it, from construction until it goes
// with its GL objects; the window's framebuffer is bound then. Use one at a
// time. A target GL cannot complete fails the test.
class OffscreenTarget {
 public:
  // Colour in `colorFormat` (GL_RGBA8, GL_RGBA32F, ...); depth of 24 bits
  // when `depth`.
  OffscreenTarget(gls::GLS& gs, int width, int height, GLenum colorFormat = GL_RGBA8, bool depth = true);
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }

  // The viewport over the whole target, then every pixel the colour and the
  // depth 1.
  void Clear(float r = 0, float g = 0, float b = 0, float a = 1);
  // Every pixel, rows from the bottom: as bytes, or as four floats each.
  std::vector<image::Pixel> Pixels() const;
  std::vector<float> Floats() const;

 private:
  gls::GLS& gs_;
  int width_;
  int height_;
  GLuint framebuffer_;
  std::vector<GLuint> renderbuffers_;
};

}  // namespace testsupport
