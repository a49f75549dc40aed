/*
 * Runs Geometry::RenderSetup on a real GL context. It counts the GL objects and calls the setup
 * makes through the GLS statistics, and reads back the index buffer that the bound vertex array
 * records.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geometry/box.h"
#include "geometry/plane.h"
#include "gls/gls.h"
#include "gls/program.h"
#include "testsupport/gltest.h"

namespace {

// Uses all three attributes so that each stays an active input of the linked program.
const char* const kVertex =
    "#version 330 core\n"
    "in vec3 VertexPosition;\n"
    "in vec3 VertexNormal;\n"
    "in vec2 VertexTexcoord;\n"
    "void main() { gl_Position = vec4(VertexPosition + VertexNormal + vec3(VertexTexcoord, 0.0), 1.0); }\n";

struct GL {
  std::unique_ptr<gls::GLS> gs;
  std::unique_ptr<gls::Program> program;
};

// Sets up a context, a GLS and a built program made current, since RenderSetup needs a current
// program.
GL Current() {
  testsupport::GLContext();
  auto made = gls::GLS::New();
  if (!made.ok()) ADD_FAILURE() << made.error().message;
  GL gl{std::move(made).value(), nullptr};
  gl.program = gl.gs->NewProgram();
  gl.program->AddShader(GL_VERTEX_SHADER, kVertex);
  const auto built = gl.program->Build();
  EXPECT_TRUE(built.ok()) << built.error().message;
  gl.gs->UseProgram(*gl.program);
  return gl;
}

GLint Bound(GLenum binding) {
  GLint name = 0;
  gls::glGetIntegerv(binding, &name);
  return name;
}

// The index buffer recorded in the bound vertex array, as GL holds it.
std::vector<uint32_t> BoundIndices() {
  GLint bytes = 0;
  gls::glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
  // Four bytes per 32-bit index.
  std::vector<uint32_t> indices(static_cast<std::size_t>(bytes) / 4);
  gls::glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, bytes, indices.data());
  return indices;
}

TEST(GeometryOnMesa, FirstSetupMakesTheVertexArrayAndIndexBufferOnce) {
  GL gl = Current();
  auto plane = geometry::NewPlane(2, 1);
  const gls::Stats before = gl.gs->Stats();
  plane->RenderSetup(*gl.gs);
  const gls::Stats first = gl.gs->Stats() - before;
  EXPECT_EQ(first.Vaos, 1);
  EXPECT_EQ(first.Buffers, 1 + 3);  // the index buffer and one per vertex buffer
  EXPECT_NE(Bound(GL_VERTEX_ARRAY_BINDING), 0);
  EXPECT_NE(Bound(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
  EXPECT_EQ(BoundIndices(), (std::vector<uint32_t>{0, 2, 1, 2, 3, 1}));

  // With no vertex array bound, the indices read afterwards can only come from the bind the second
  // setup makes.
  gl.gs->BindVertexArray(0);
  const gls::Stats again = gl.gs->Stats();
  plane->RenderSetup(*gl.gs);
  const gls::Stats second = gl.gs->Stats() - again;
  EXPECT_EQ(second.Vaos, 0);
  EXPECT_EQ(second.Buffers, 0);
  EXPECT_EQ(second.Glcalls, 1u);  // the vertex array bind, which brings the index buffer with it
  EXPECT_EQ(BoundIndices().size(), 6u);
}

TEST(GeometryOnMesa, NewIndicesAreUploadedAtTheNextSetup) {
  GL gl = Current();
  auto plane = geometry::NewPlane(1, 1);
  auto cube = geometry::NewCube(1);
  plane->RenderSetup(*gl.gs);
  // The cube's setup leaves its own vertex array bound, with 36 indices.
  cube->RenderSetup(*gl.gs);
  EXPECT_EQ(BoundIndices().size(), 36u);

  math32::ArrayU32 fewer;
  fewer.Append(3, 2, 1);
  plane->SetIndices(std::move(fewer));
  const gls::Stats before = gl.gs->Stats();
  // The new list goes into the plane's existing index buffer. No buffer is made, and the plane's
  // vertex array now shows the 3 indices.
  plane->RenderSetup(*gl.gs);
  EXPECT_EQ((gl.gs->Stats() - before).Buffers, 0);
  EXPECT_EQ(BoundIndices(), (std::vector<uint32_t>{3, 2, 1}));

  // An empty list is never uploaded: the old one stays in GL.
  plane->SetIndices(math32::ArrayU32());
  plane->RenderSetup(*gl.gs);
  EXPECT_EQ(BoundIndices().size(), 3u);
  // Binding the cube's vertex array again brings back its own index buffer.
  cube->RenderSetup(*gl.gs);
  EXPECT_EQ(BoundIndices().size(), 36u);
}

}  // namespace
