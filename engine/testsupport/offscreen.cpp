/*
 * Wraps a framebuffer with renderbuffer attachments for tests. The constructor builds it, binds it
 * and sets the viewport; Clear fills it; Pixels and Floats read it back through glReadPixels; the
 * destructor rebinds the default framebuffer before deleting the objects.
 */
#include "testsupport/offscreen.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace testsupport {

// Reads one RGBA byte pixel from whichever framebuffer is bound for reading, which is not always
// an OffscreenTarget.
image::Pixel ReadPixel(int x, int y) {
  image::Pixel p;
  gls::glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
  return p;
}

OffscreenTarget::OffscreenTarget(gls::GLS& gs, int width, int height, GLenum colorFormat, bool depth)
    : gs_(gs), width_(width), height_(height), framebuffer_(gs.GenFramebuffer()) {
  gs.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // Each renderbuffer made here is kept in renderbuffers_ so the destructor deletes all of them in
  // one call.
  const auto attach = [&](GLenum format, GLenum attachment) {
    const GLuint rbo = gs.GenRenderbuffer();
    renderbuffers_.push_back(rbo);
    gs.BindRenderbuffer(GL_RENDERBUFFER, rbo);
    gs.RenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    gs.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, rbo);
  };
  attach(colorFormat, GL_COLOR_ATTACHMENT0);
  if (depth) attach(GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT);
  // A nonfatal check: an incomplete target is still built, and the test runs on but fails.
  EXPECT_EQ(gs.CheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  gs.Viewport(0, 0, width, height);
}

OffscreenTarget::~OffscreenTarget() {
  gs_.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gls::glDeleteRenderbuffers(static_cast<GLsizei>(renderbuffers_.size()), renderbuffers_.data());
  gls::glDeleteFramebuffers(1, &framebuffer_);
}

void OffscreenTarget::Clear(float r, float g, float b, float a) {
  gs_.Viewport(0, 0, width_, height_);
  gs_.ClearColor(r, g, b, a);
  gs_.ClearDepth(1);
  gs_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::vector<image::Pixel> OffscreenTarget::Pixels() const {
  // The cast comes before the product, so width times height is taken in size_t, not int.
  std::vector<image::Pixel> pixels(static_cast<size_t>(width_) * height_);
  gls::glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

std::vector<float> OffscreenTarget::Floats() const {
  // Four floats per pixel, one for each of R, G, B and A.
  std::vector<float> floats(4 * static_cast<size_t>(width_) * height_);
  gls::glReadPixels(0, 0, width_, height_, GL_RGBA, GL_FLOAT, floats.data());
  return floats;
}

}  // namespace testsupport
