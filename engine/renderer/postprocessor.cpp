/*
 * Renders a scene into an offscreen colour texture with depth and stencil, then draws that texture
 * over the window through a pair of shaders the caller supplies. The constructor builds the
 * framebuffer, the full-screen quad and the program in that order, then leaves the default
 * framebuffer bound. Each Render first has the renderer draw the scene into the target, at the
 * size fixed at construction. It then switches to the window's own size, clears it white and runs
 * drawPass, which feeds the shaders the texture on unit 0 and the ppTime and ppYres uniforms.
 */
#include "renderer/postprocessor.h"

#include <span>

#include "renderer/renderer.h"
#include "util/logger/logger.h"

namespace renderer {
namespace {

// Three position, three colour and two texture floats per vertex: a 32-byte stride, with the
// offsets 0, 12 and 24 that kAttributes gives.
constexpr int kFloatsPerVertex = 8;

// Two counter-clockwise triangles over the whole clip space: position,
// colour, texture coordinate.
constexpr std::array<float, 48> kScreen = {
    -1, 1,  0, 1, 1, 1, 0, 1,  //
    -1, -1, 0, 1, 1, 1, 0, 0,  //
    1,  -1, 0, 1, 1, 1, 1, 0,  //
    1,  1,  0, 1, 1, 1, 1, 1,  //
    -1, 1,  0, 1, 1, 1, 0, 1,  //
    1,  -1, 0, 1, 1, 1, 1, 0,  //
};

struct Attribute {
  GLuint index;
  GLint size;
  uint32_t offset;  // in bytes
};

// Fixed locations 0, 1 and 2, bound nowhere by name, so the vertex source must read position,
// colour and texture coordinate at those locations.
constexpr Attribute kAttributes[] = {{0, 3, 0}, {1, 3, 12}, {2, 2, 24}};

}  // namespace

std::unique_ptr<Postprocessor> Renderer::CreatePostprocessor(int32_t width, int32_t height, const std::string& vertex,
                                                             const std::string& fragment) {
  return std::make_unique<Postprocessor>(*this, width, height, vertex, fragment);
}

Postprocessor::Postprocessor(Renderer& renderer, int32_t width, int32_t height, const std::string& vertex,
                             const std::string& fragment)
    : width_(width), height_(height), fYres_(static_cast<float>(height)), screen_(kScreen), renderer_(renderer) {
  gls::GLS& gs = renderer.GLState();
  createTarget(gs);
  createQuad(gs);
  createProgram(gs, vertex, fragment);
  // createTarget left the target bound; binding 0 here sends later drawing to the window.
  gs.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Postprocessor::createTarget(gls::GLS& gs) {
  fbo_ = gs.GenFramebuffer();
  gs.BindFramebuffer(GL_FRAMEBUFFER, fbo_);

  tex_ = gs.GenTexture();
  gs.BindTexture(GL_TEXTURE_2D, tex_);
  // A null pointer allocates the target's storage without uploading pixels; nearest filtering
  // needs no mipmaps and reads one texel per pixel when the sizes match.
  gs.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
  gs.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gs.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gs.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
  gs.BindTexture(GL_TEXTURE_2D, 0);

  const GLuint rbo = gs.GenRenderbuffer();
  gs.BindRenderbuffer(GL_RENDERBUFFER, rbo);
  gs.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
  // Binding to GL_FRAMEBUFFER also made fbo_ the draw framebuffer, so the depth-stencil buffer
  // attaches to it.
  gs.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rbo);
  gs.BindRenderbuffer(GL_RENDERBUFFER, 0);

  // Completeness is checked once, after both attachments are in place.
  if (gs.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log().Fatal("Can't create frame buffer");
}

void Postprocessor::createQuad(gls::GLS& gs) {
  const GLuint vbo = gs.GenBuffer();
  gs.BindBuffer(GL_ARRAY_BUFFER, vbo);
  gs.BufferData(GL_ARRAY_BUFFER, sizeof screen_, std::span<const float>(screen_), GL_STATIC_DRAW);

  vao_ = gs.GenVertexArray();
  gs.BindVertexArray(vao_);
  gs.BindBuffer(GL_ARRAY_BUFFER, vbo);
  for (const Attribute& a : kAttributes) {
    gs.VertexAttribPointer(a.index, a.size, GL_FLOAT, false, kFloatsPerVertex * sizeof(float), a.offset);
    gs.EnableVertexAttribArray(a.index);
  }
}

// The sources go to GL as they are: each carries its own version line.
void Postprocessor::createProgram(gls::GLS& gs, const std::string& vertex, const std::string& fragment) {
  prg_ = gs.NewProgram();
  prg_->ShowSource = true;
  prg_->AddShader(GL_VERTEX_SHADER, vertex);
  prg_->AddShader(GL_FRAGMENT_SHADER, fragment);
  // The names are registered before Build; their locations are fetched through Location at draw
  // time.
  ppTime_.Init("ppTime");
  ppYres_.Init("ppYres");
  if (auto built = prg_->Build(); !built.ok()) Log().Fatal("can't create shader: %s", built.error().message.c_str());
}

// width and height are the window's: the target keeps its construction size, and only the viewport
// and ppYres follow these arguments.
void Postprocessor::Render(int32_t width, int32_t height, core::INode& scene, camera::ICamera& cam, float time) {
  gls::GLS& gs = renderer_.GLState();
  fTime_ = time;
  fYres_ = static_cast<float>(height);

  gs.Viewport(0, 0, width_, height_);
  gs.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  gs.ClearColor(0, 0, 0, 1);
  // All three buffers are cleared, as the target carries depth and stencil.
  gs.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  gs.Enable(GL_DEPTH_TEST);
  (void)renderer_.Render(scene, cam);

  gs.Viewport(0, 0, width, height);
  gs.BindFramebuffer(GL_FRAMEBUFFER, 0);
  // White shows wherever the pass's shader discards its fragments.
  gs.ClearColor(1, 1, 1, 1);
  gs.Clear(GL_COLOR_BUFFER_BIT);
  drawPass(gs);
}

void Postprocessor::drawPass(gls::GLS& gs) {
  gs.UseProgram(*prg_);
  gs.BindVertexArray(vao_);
  gs.Disable(GL_DEPTH_TEST);
  // The scene's last material may cull the quad's face, draw outlines or
  // blend the pass into the cleared window.
  gs.Disable(GL_CULL_FACE);
  gs.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  gs.Disable(GL_BLEND);
  // The sampler reads unit 0, whichever unit the scene left active.
  gs.ActiveTexture(GL_TEXTURE0);
  gs.BindTexture(GL_TEXTURE_2D, tex_);
  gs.Uniform1fv(ppTime_.Location(gs), 1, &fTime_);
  gs.Uniform1fv(ppYres_.Location(gs), 1, &fYres_);
  // 48 floats at 8 per vertex give six vertices, two triangles.
  gs.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(screen_.size() / kFloatsPerVertex));
  // The next frame draws into the texture: a program sampling unit 0
  // without binding its own texture there must not read it meanwhile.
  gs.BindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace renderer
