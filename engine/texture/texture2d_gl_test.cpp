/*
 * Runs Texture2D against a live GL state from gls::NewGLS and reads back what GL then holds: the
 * uploaded size and pixels, mip level 1, filter and wrap parameters, sampler units, MatTexinfo
 * values and the active unit. Helpers build and bind a program from one of two vertex shaders,
 * make images whose bytes all differ from their neighbours, and query GL. Each test calls
 * RenderSetup with a (unit, texture index) pair and checks the state it leaves behind. Stats
 * counters, subtracted around a call, show what one RenderSetup added.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gls/program.h"
#include "gls/test_helpers.h"
#include "texture/animator.h"
#include "texture/texture2d.h"

namespace texture {
namespace {

// The texture uniforms as the shader library declares them: one plain
// sampler, or an array with one element per material texture.
const char* const kPlainSampler =
    "#version 330 core\n"
    "uniform sampler2D MatTexture;\n"
    "uniform vec2 MatTexinfo[3];\n"
    "void main() {\n"
    "  vec2 s = MatTexinfo[0] + MatTexinfo[1] + MatTexinfo[2];\n"
    "  gl_Position = texture(MatTexture, s);\n"
    "}\n";
// Every MatTexinfo element and both samplers are read in main, so the linker keeps all of them
// active and glGetUniformLocation finds each element.
const char* const kSamplerArray =
    "#version 330 core\n"
    "uniform sampler2D MatTexture[2];\n"
    "uniform vec2 MatTexinfo[6];\n"
    "void main() {\n"
    "  vec2 s = vec2(0.0);\n"
    "  for (int i = 0; i < 6; i++) s += MatTexinfo[i];\n"
    "  gl_Position = texture(MatTexture[0], s) + texture(MatTexture[1], s);\n"
    "}\n";

// Builds and binds a program; the caller must keep the returned program alive while its handle is
// queried. It uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
// returning void.
std::unique_ptr<gls::Program> UseProgram(gls::GLS& gs, const char* source) {
  auto program = gs.NewProgram();
  program->AddShader(GL_VERTEX_SHADER, source);
  const auto built = program->Build();
  EXPECT_TRUE(built.ok()) << built.error().message;
  gs.UseProgram(*program);
  return program;
}

// Byte i is seed + 7 * i modulo 256, so neighbouring bytes differ and a shifted or reordered
// readback fails; with seed 10 the bytes run 10, 17, 24, and so on.
std::shared_ptr<image::RGBA> Image(int width, int height, uint8_t seed) {
  auto img = std::make_shared<image::RGBA>(width, height);
  for (size_t i = 0; i < img->Pix().size(); ++i) img->Pix()[i] = static_cast<uint8_t>(seed + 7 * i);
  return img;
}

GLint Integer(GLenum pname) {
  GLint v = 0;
  gls::glGetIntegerv(pname, &v);
  return v;
}

GLint TexParameter(GLenum pname) {
  GLint v = 0;
  gls::glGetTexParameteriv(GL_TEXTURE_2D, pname, &v);
  return v;
}

// Level 0 of the texture bound to the active unit, as GL holds it.
struct Level {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pix;
};

// Reads whatever is bound to GL_TEXTURE_2D on the active unit, so it only makes sense right after
// a RenderSetup. RGBA bytes make every row a multiple of four bytes, so the default pack alignment
// adds no padding and 4 * width * height is the exact size.
Level ReadBound() {
  Level l;
  gls::glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &l.width);
  gls::glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &l.height);
  l.pix.resize(static_cast<size_t>(4 * l.width * l.height));
  gls::glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, l.pix.data());
  return l;
}

std::vector<uint8_t> Bytes(const image::RGBA& img) { return {img.Pix().begin(), img.Pix().end()}; }

TEST(Texture2DOnMesa, UploadsOnceAndAgainAfterSetFromRGBA) {
  auto gs = gls::NewGLS();
  auto program = UseProgram(*gs, kPlainSampler);
  auto first = Image(2, 1, 10);
  const std::vector<uint8_t> firstPixels = Bytes(*first);
  auto tex = NewTexture2DFromRGBA(first);

  tex->RenderSetup(*gs, 0, 0);
  EXPECT_EQ(gs->Stats().Textures, 1);
  Level l = ReadBound();
  EXPECT_EQ(l.width, 2);
  EXPECT_EQ(l.height, 1);
  EXPECT_EQ(l.pix, firstPixels);

  // Unchanged data is not uploaded again, even if the image was written to.
  first->Pix()[0] = 99;
  // Subtracting this snapshot afterwards leaves only the calls made by the next RenderSetup.
  const gls::Stats before = gs->Stats();
  tex->RenderSetup(*gs, 0, 0);
  const gls::Stats again = gs->Stats() - before;
  EXPECT_EQ(again.Glcalls, 3u);  // bind, sampler, info
  EXPECT_EQ(again.Textures, 0);
  EXPECT_EQ(ReadBound().pix, firstPixels);

  // The texture keeps the new image alive until it has uploaded it.
  auto second = Image(3, 2, 50);
  const std::vector<uint8_t> secondPixels = Bytes(*second);
  // SetFromRGBA replaces the image, and the next RenderSetup uploads it into the same texture,
  // which is why Textures is still one at the end.
  tex->SetFromRGBA(std::move(second));
  tex->RenderSetup(*gs, 0, 0);
  l = ReadBound();
  EXPECT_EQ(l.width, 3);
  EXPECT_EQ(l.height, 2);
  EXPECT_EQ(l.pix, secondPixels);
  GLint mipWidth = 0;
  // A 3 × 2 level 0 gives a level 1 of width 1 (3 / 2 rounded down), so this shows mipmaps were
  // made again for the new image.
  gls::glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &mipWidth);
  EXPECT_EQ(mipWidth, 1);
  EXPECT_EQ(gs->Stats().Textures, 1);
}

TEST(Texture2DOnMesa, ReleasesAnImageNoOneElseHoldsOnceUploaded) {
  auto gs = gls::NewGLS();
  auto program = UseProgram(*gs, kPlainSampler);
  for (const bool callerKeepsIt : {false, true}) {
    SCOPED_TRACE(callerKeepsIt ? "the caller keeps the image" : "the texture alone holds the image");
    auto img = Image(4, 2, 30);
    const std::vector<uint8_t> pixels = Bytes(*img);
    const std::weak_ptr<const image::RGBA> watch = img;
    // In the false case img is moved from, leaving the texture as the only owner; in the true case
    // it is copied and the count is two.
    auto tex = NewTexture2DFromRGBA(callerKeepsIt ? img : std::move(img));
    EXPECT_EQ(watch.use_count(), callerKeepsIt ? 2 : 1);  // the texture holds it until the upload

    tex->RenderSetup(*gs, 0, 0);
    // Once uploaded, a sole-owned image is dropped and freed (count 0), while an image the caller
    // still holds keeps both references (count 2).
    EXPECT_EQ(watch.use_count(), callerKeepsIt ? 2 : 0);
    // A second RenderSetup after the image is gone still finds the pixels in GL, so nothing later
    // needs the freed image.
    tex->RenderSetup(*gs, 0, 0);
    EXPECT_EQ(ReadBound().pix, pixels);
  }
}

TEST(Texture2DOnMesa, SendsItsParametersAndAgainAfterAWrapChange) {
  auto gs = gls::NewGLS();
  auto program = UseProgram(*gs, kPlainSampler);
  auto tex = NewTexture2DFromRGBA(Image(4, 4, 0));
  tex->RenderSetup(*gs, 0, 0);
  EXPECT_EQ(TexParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);

  // anim must stay alive for the rest of the test; once it exists, the next RenderSetup sends
  // GL_REPEAT for both wrap axes.
  const auto anim = NewAnimator(tex, 2, 2);
  tex->RenderSetup(*gs, 0, 0);
  EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
  EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
}

// slot is the texture unit passed to RenderSetup; uni is which texture of its sampler name it is,
// picking MatTexture[uni] and the three MatTexinfo entries from 3 * uni on.
struct Placement {
  int32_t slot;
  int32_t uni;
};

// Returns the unit stored in a sampler uniform, or -1 when the name has no location.
GLint SamplerUnit(GLuint program, const std::string& name) {
  const GLint location = gls::glGetUniformLocation(program, name.c_str());
  EXPECT_GE(location, 0) << name;
  GLint unit = -1;
  if (location >= 0) gls::glGetUniformiv(program, location, &unit);
  return unit;
}

// Reads MatTexinfo[first] to MatTexinfo[first + 2] as six floats; the -1 defaults show up wherever
// a location is missing.
std::vector<float> InfoElements(GLuint program, int first) {
  std::vector<float> values;
  for (int i = first; i < first + 3; ++i) {
    const std::string name = util::Sprintf("MatTexinfo[%d]", i);
    const GLint location = gls::glGetUniformLocation(program, name.c_str());
    EXPECT_GE(location, 0) << name;
    float v[2] = {-1, -1};
    if (location >= 0) gls::glGetUniformfv(program, location, v);
    values.insert(values.end(), v, v + 2);
  }
  return values;
}

TEST(Texture2DOnMesa, PointsTheSamplerAndInfoElementsAtItsUnit) {
  const struct {
    const char* label;
    const char* source;
    Placement at;
    const char* sampler;  // the element that must hold the unit
  } cases[] = {
      {"first texture, plain sampler", kPlainSampler, {0, 0}, "MatTexture"},
      {"first texture on unit 2, sampler array", kSamplerArray, {2, 0}, "MatTexture[0]"},
      {"second texture of its sampler name", kSamplerArray, {1, 1}, "MatTexture[1]"},
  };
  auto gs = gls::NewGLS();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto program = UseProgram(*gs, c.source);
    auto tex = NewTexture2DFromRGBA(Image(1, 1, 0));
    tex->SetOffset(0.25f, 0.5f);
    tex->SetRepeat(2, 3);
    tex->SetFlipY(false);
    tex->RenderSetup(*gs, c.at.slot, c.at.uni);

    EXPECT_EQ(SamplerUnit(program->Handle(), c.sampler), c.at.slot);
    // With uni 1 the info starts at MatTexinfo[3]; the six floats are the offset, the repeat, then
    // 0 and 1 as sent after SetFlipY(false).
    EXPECT_EQ(InfoElements(program->Handle(), 3 * c.at.uni), (std::vector<float>{0.25f, 0.5f, 2, 3, 0, 1}));
    // RenderSetup leaves its unit active, so this is GL_TEXTURE0 + 2 in the second case.
    EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), static_cast<GLint>(GL_TEXTURE0 + c.at.slot));
    EXPECT_GT(Integer(GL_TEXTURE_BINDING_2D), 0);
  }
}

TEST(Texture2DOnMesa, OneTextureAtTwoElementsOfAProgramSetsBoth) {
  auto gs = gls::NewGLS();
  auto program = UseProgram(*gs, kSamplerArray);
  auto tex = NewTexture2DFromRGBA(Image(1, 1, 0));
  // Setting up at (1, 1) and then at (0, 0) must leave both sampler elements pointing at their
  // units, since the second call does not undo the first, while only one texture exists.
  tex->RenderSetup(*gs, 1, 1);
  tex->RenderSetup(*gs, 0, 0);
  EXPECT_EQ(SamplerUnit(program->Handle(), "MatTexture[0]"), 0);
  EXPECT_EQ(SamplerUnit(program->Handle(), "MatTexture[1]"), 1);
  EXPECT_EQ(gs->Stats().Textures, 1);
}

}  // namespace
}  // namespace texture
