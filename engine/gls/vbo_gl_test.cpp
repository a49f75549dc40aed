/*
 * Checks VBO::Transfer against a real GL context. The first transfer must create one buffer, bind
 * each attribute the program declares at its own location with the right size, stride, type and
 * offset, and upload the data. Later transfers must make no GL call until SetBuffer changes the
 * data. State is read back with direct gl calls, and call counts are the difference of the GLS
 * statistics taken around each transfer.
 */
#include "gls/vbo.h"

#include <gtest/gtest.h>

#include <vector>

#include "gls/program.h"
#include "gls/test_helpers.h"

namespace {

using gls::GLS;
using gls::NewGLS;

// A program that reads position and texture coordinates, and a vertex array to record the bindings.
struct Fixture {
  std::unique_ptr<GLS> gs;
  std::unique_ptr<gls::Program> program;
  GLuint vao = 0;
};

Fixture MakeFixture() {
  Fixture f;
  f.gs = NewGLS();
  f.program = f.gs->NewProgram();
  // Texcoord sits at location 2, not 1, so the test shows that bindings follow the queried
  // location rather than the order of the attributes.
  f.program->AddShader(GL_VERTEX_SHADER,
                       "#version 330 core\n"
                       "layout(location = 0) in vec3 VertexPosition;\n"
                       "layout(location = 2) in vec2 VertexTexcoord;\n"
                       "void main() { gl_Position = vec4(VertexPosition, VertexTexcoord.x); }\n");
  EXPECT_TRUE(f.program->Build().ok());
  f.gs->UseProgram(*f.program);
  f.vao = f.gs->GenVertexArray();
  // The vertex array is bound before any transfer, because setUp records the attribute pointers in
  // the array that is bound.
  f.gs->BindVertexArray(f.vao);
  return f;
}

math32::ArrayF32 Floats(std::vector<float> values) {
  math32::ArrayF32 a;
  for (float v : values) a.Append(v);
  return a;
}

// Reads back the first `floats` floats of the given GL buffer.
std::vector<float> BufferContents(GLuint buffer, std::size_t floats) {
  std::vector<float> out(floats);
  gls::glBindBuffer(GL_ARRAY_BUFFER, buffer);
  gls::glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(floats * sizeof(float)), out.data());
  return out;
}

GLint AttribState(GLuint location, GLenum pname) {
  GLint v = 0;
  gls::glGetVertexAttribiv(location, pname, &v);
  return v;
}

TEST(VBOOnMesa, UploadsOnceAndAgainAfterAChange) {
  Fixture f = MakeFixture();
  const std::vector<float> first = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  auto vbo = gls::NewVBO(Floats(first));
  vbo->AddAttrib(gls::VertexPosition);
  vbo->AddAttrib(gls::VertexTexcoord);

  gls::Stats before = f.gs->Stats();
  vbo->Transfer(*f.gs);
  gls::Stats d = f.gs->Stats() - before;
  EXPECT_EQ(d.Buffers, 1);
  // Name, bind, three calls per attribute, bind and upload.
  EXPECT_EQ(d.Glcalls, 10u);
  GLint buffer = 0;
  // The VBO does not expose its buffer name, so the test takes it from attribute 0's binding.
  gls::glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
  ASSERT_NE(buffer, 0);
  EXPECT_EQ(BufferContents(static_cast<GLuint>(buffer), first.size()), first);

  const struct {
    GLuint location;
    GLint size;
    uintptr_t offset;
  } bindings[] = {{0, 3, 0}, {2, 2, 12}};
  for (const auto& b : bindings) {
    EXPECT_EQ(AttribState(b.location, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE) << b.location;
    EXPECT_EQ(AttribState(b.location, GL_VERTEX_ATTRIB_ARRAY_SIZE), b.size) << b.location;
    EXPECT_EQ(AttribState(b.location, GL_VERTEX_ATTRIB_ARRAY_STRIDE), 20) << b.location;
    EXPECT_EQ(AttribState(b.location, GL_VERTEX_ATTRIB_ARRAY_TYPE), GL_FLOAT) << b.location;
    void* offset = nullptr;
    gls::glGetVertexAttribPointerv(b.location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(offset), b.offset) << b.location;
  }

  before = f.gs->Stats();
  vbo->Transfer(*f.gs);
  // The data has not changed, so the transfer makes no call at all.
  EXPECT_EQ((f.gs->Stats() - before).Glcalls, 0u);

  const std::vector<float> second = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 10, 11, 12, 13, 14};
  vbo->SetBuffer(Floats(second));
  before = f.gs->Stats();
  vbo->Transfer(*f.gs);
  d = f.gs->Stats() - before;
  // The buffer is only bound and refilled; no new buffer is named. The 15 floats are 3 vertices.
  EXPECT_EQ(d.Glcalls, 2u);
  EXPECT_EQ(d.Buffers, 0);
  EXPECT_EQ(BufferContents(static_cast<GLuint>(buffer), second.size()), second);
}

TEST(VBOOnMesa, AnEmptyBufferMakesNoGLCall) {
  Fixture f = MakeFixture();
  auto vbo = gls::NewVBO(math32::ArrayF32());
  vbo->AddAttrib(gls::VertexPosition);
  const gls::Stats before = f.gs->Stats();
  vbo->Transfer(*f.gs);
  EXPECT_EQ((f.gs->Stats() - before).Glcalls, 0u);

  // It is set up once it has data.
  vbo->SetBuffer(Floats({1, 2, 3}));
  vbo->Transfer(*f.gs);
  // The second transfer, which has data, creates the one buffer.
  EXPECT_EQ(f.gs->Stats().Buffers, 1);
}

TEST(VBOOnMesa, AnAttributeTheProgramLacksStaysUnbound) {
  Fixture f = MakeFixture();
  auto vbo = gls::NewVBO(Floats({0, 1, 2, 3, 4, 5}));
  vbo->AddAttrib(gls::VertexPosition);
  vbo->AddAttrib(gls::VertexNormal);
  gls::LogCapture log;
  vbo->Transfer(*f.gs);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Attribute not found: VertexNormal"});
  // The stride of 24 still counts the normal's 12 bytes, although the normal is never bound.
  EXPECT_EQ(AttribState(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE), 24);
  // The program has nothing at location 1, so it stays disabled.
  EXPECT_EQ(AttribState(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_FALSE);
}

}  // namespace
