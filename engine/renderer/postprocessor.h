// The off-screen pass: the scene is drawn into a target of fixed size, whose
// colour a full-screen quad then draws onto the window through a program of
// the caller's. The program reads attributes 0 (vec3 clip-space position),
// 1 (vec3 colour) and 2 (vec2 texture coordinate), the floats "ppTime" and
// "ppYres" (the window height in pixels) and one sampler on unit 0. Its GL
// objects live as long as the process. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "camera/camera.h"
#include "core/node.h"
#include "gls/program.h"
#include "gls/uniform.h"

namespace renderer {

class Renderer;

class Postprocessor {
 public:
  // Made by Renderer::CreatePostprocessor.
  Postprocessor(Renderer& renderer, int32_t width, int32_t height, const std::string& vertex,
                const std::string& fragment);
  Postprocessor(const Postprocessor&) = delete;
  Postprocessor& operator=(const Postprocessor&) = delete;

  // One frame into the window's framebuffer of width × height; `time` goes
  // to "ppTime". A scene that fails to draw still gets its pass.
  void Render(int32_t width, int32_t height, core::INode& scene, camera::ICamera& cam, float time);

  // The values the pass uploads: 0 and the target height until the first frame.
  float Time() const { return fTime_; }
  float Yres() const { return fYres_; }
  // The off-screen target and its colour texture.
  GLuint Framebuffer() const { return fbo_; }
  GLuint ColorTexture() const { return tex_; }

 private:
  void createTarget(gls::GLS& gs);
  void createQuad(gls::GLS& gs);
  void createProgram(gls::GLS& gs, const std::string& vertex, const std::string& fragment);
  void drawPass(gls::GLS& gs);

  int32_t width_;  // of the target
  int32_t height_;
  GLuint fbo_ = 0;
  GLuint tex_ = 0;
  GLuint vao_ = 0;  // of the quad
  std::unique_ptr<gls::Program> prg_;
  gls::Uniform ppTime_;
  float fTime_ = 0;
  gls::Uniform ppYres_;
  float fYres_;
  // Six vertices of position, colour and texture coordinate.
  std::array<float, 48> screen_;
  Renderer& renderer_;
};

}  // namespace renderer
