// The built-in shader library compiled and run on the real GL.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "image/rgba.h"
#include "renderer/test_helpers.h"
#include "testsupport/offscreen.h"

namespace {

using renderer::Counts;
using renderer::SpecsFor;

// Labels a trace or failure message with the program name, its five counts and then each define as
// name=value, an empty value giving just "name=". For example, "standard" with counts {1, 0, 0, 0,
// 2} and BLINN gives "standard amb=1 dir=0 point=0 spot=0 tex=2 BLINN=".
std::string describe(const char* name, Counts c, const gls::ShaderDefines& defines) {
  std::string text =
      util::Sprintf("%s amb=%d dir=%d point=%d spot=%d tex=%d", name, c.amb, c.dir, c.point, c.spot, c.textures);
  for (const auto& [define, value] : defines) text += " " + define + "=" + value;
  return text;
}

// The element count of an active uniform array, 0 when the program lacks it.
int activeSize(GLuint program, const std::string& name) {
  // Walks every active uniform and compares names. GL may report an array under its name with
  // "[0]" appended, so both forms match. The size it returns is the element count, e.g. 2 for a
  // uniform DirLight[2] of vec3.
  GLint count = 0;
  gls::glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char found[128];
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    // A name longer than 127 characters comes back cut short and would not match.
    gls::glGetActiveUniform(program, i, sizeof found, &length, &size, &type, found);
    const std::string active(found, length);
    if (active == name || active == name + "[0]") return size;
  }
  return 0;
}

// build reports a failure through EXPECT, which does not stop the test, and then returns null, so
// every caller must check the result.
class Library : public renderer::ShamanOnMesa {
 protected:
  // Builds without caching; fails the test on an error.
  std::unique_ptr<gls::Program> build(const char* name, Counts c, const gls::ShaderDefines& defines = {}) {
    auto program = sm.GenProgram(SpecsFor(name, c, defines));
    EXPECT_TRUE(program.ok()) << describe(name, c, defines) << "\n" << program.error().message;
    return program.ok() ? std::move(program).value() : nullptr;
  }
};

// Sweeps 0 to 2 lights of each kind and 0 to 4 textures, 405 programs in all. It checks that each
// light array is sized in vec3s per light: 2 per directional, 3 per point and 5 per spot light. A
// kind with count 0 must be absent, which activeSize reports as 0.
TEST_F(Library, StandardBuildsForEveryLightAndTextureCount) {
  for (int amb = 0; amb <= 2; ++amb) {
    for (int dir = 0; dir <= 2; ++dir) {
      for (int point = 0; point <= 2; ++point) {
        for (int spot = 0; spot <= 2; ++spot) {
          for (int textures = 0; textures <= 4; ++textures) {
            const Counts c{amb, dir, point, spot, textures};
            const auto program = build("standard", c);
            // A build failure ends the sweep at once, so one broken combination yields one failure
            // rather than one for every combination after it.
            if (program == nullptr) return;
            SCOPED_TRACE(describe("standard", c, {}));
            const GLuint handle = program->Handle();
            EXPECT_EQ(activeSize(handle, "AmbientLightColor"), amb);
            EXPECT_EQ(activeSize(handle, "DirLight"), 2 * dir);
            EXPECT_EQ(activeSize(handle, "PointLight"), 3 * point);
            EXPECT_EQ(activeSize(handle, "SpotLight"), 5 * spot);
            // A program holds at most three textures: a count of 4 expects MatTexture of 3 and
            // MatTexinfo of 9 vec2s, three per texture.
            EXPECT_EQ(activeSize(handle, "MatTexture"), std::min(textures, 3));
            EXPECT_EQ(activeSize(handle, "MatTexinfo"), 3 * std::min(textures, 3));
            EXPECT_EQ(activeSize(handle, "Material"), 5);
          }
        }
      }
    }
  }
}

// Each case must build. Where a case names an attribute, that vertex input must be active, which
// GetAttribLocation shows by returning 0 or more.
TEST_F(Library, EveryProgramBuildsWithItsOptionalDefines) {
  // A repeated name keeps its last value, as each entry is assigned by index.
  const auto defines = [](std::initializer_list<std::pair<const char*, const char*>> entries) {
    gls::ShaderDefines d;
    for (const auto& [name, value] : entries) d[name] = value;
    return d;
  };
  struct Case {
    const char* program;
    Counts counts;
    gls::ShaderDefines defines;
    const char* attribute;  // an input the defines bring in, or null
  };
  // One light of every kind and one texture.
  const Counts all{1, 1, 1, 1, 1};
  const Case cases[] = {
      {"basic", {}, {}, nullptr},
      {"panel", {}, {}, nullptr},
      {"panel", all, {}, nullptr},
      {"point", {}, {}, nullptr},
      {"point", {0, 0, 0, 0, 1}, {}, nullptr},
      {"point", {0, 0, 0, 0, 4}, {}, nullptr},
      {"physical", {}, {}, nullptr},
      {"physical", {2, 2, 2, 2, 0}, {}, nullptr},
      {"physical", all, defines({{"HAS_BASECOLORMAP", ""}}), nullptr},
      {"physical", all, defines({{"HAS_METALROUGHNESSMAP", ""}}), nullptr},
      {"physical", all, defines({{"HAS_NORMALMAP", ""}}), nullptr},
      {"physical", all, defines({{"HAS_EMISSIVEMAP", ""}}), nullptr},
      {"physical", all, defines({{"HAS_OCCLUSIONMAP", ""}}), nullptr},
      {"physical", all,
       defines({{"HAS_BASECOLORMAP", ""},
                {"HAS_METALROUGHNESSMAP", ""},
                {"HAS_NORMALMAP", ""},
                {"HAS_EMISSIVEMAP", ""},
                {"HAS_OCCLUSIONMAP", ""}}),
       nullptr},
      {"physical", all, defines({{"MORPHTARGETS", "2"}, {"MORPHTARGETS_NORMAL", ""}}), "MorphNormal1"},
      {"standard", {1, 2, 1, 1, 2}, defines({{"BLINN", ""}}), nullptr},
      {"standard", all, defines({{"MORPHTARGETS", "2"}}), "MorphPosition1"},
      {"standard", all, defines({{"MORPHTARGETS", "2"}, {"MORPHTARGETS_NORMAL", ""}}), "MorphNormal1"},
      {"standard", all, defines({{"BONE_INFLUENCERS", "1"}, {"TOTAL_BONES", "8"}}), "matricesWeights"},
      {"standard", all, defines({{"BONE_INFLUENCERS", "4"}, {"TOTAL_BONES", "8"}}), "matricesIndices"},
      {"standard", all, defines({{"BONE_INFLUENCERS", "6"}, {"TOTAL_BONES", "8"}}), "matricesWeights"},
      {"physical", all, defines({{"BONE_INFLUENCERS", "2"}, {"TOTAL_BONES", "4"}}), "matricesWeights"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.program, c.counts, c.defines));
    const auto program = build(c.program, c.counts, c.defines);
    // The failed build is already reported; continuing lets the later cases still run.
    if (program == nullptr) continue;
    if (c.attribute != nullptr) {
      EXPECT_GE(program->GetAttribLocation(c.attribute), 0);
    }
  }
}

// A target (one pixel high unless told otherwise) with a quad over all of it:
// position (x, y, 0), normal +z, colour white, texture coordinates 0..1.
class Canvas {
 public:
  // Lays out four vertices of 11 floats each (position 3, normal 3, colour 3, texture coordinates
  // 2) at attribute locations 0 to 3. The strip order (-1,-1), (1,-1), (-1,1), (1,1) makes two
  // triangles that cover clip space. The vertex array and buffer stay bound, and Draw relies on
  // them being current.
  Canvas(gls::GLS& gs, int width, int height = 1) : gs_(gs), target_(gs, width, height, GL_RGBA8, false) {
    gs.BindVertexArray(gs.GenVertexArray());
    gs.BindBuffer(GL_ARRAY_BUFFER, gs.GenBuffer());
    std::vector<float> vertices;
    for (const auto& [x, y] : {std::pair{-1.f, -1.f}, {1.f, -1.f}, {-1.f, 1.f}, {1.f, 1.f}}) {
      // The texture coordinate (x + 1) / 2 maps clip -1 to 0 and clip 1 to 1.
      vertices.insert(vertices.end(), {x, y, 0, 0, 0, 1, 1, 1, 1, (x + 1) / 2, (y + 1) / 2});
    }
    gs.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices, GL_STATIC_DRAW);
    constexpr std::array<GLint, 4> sizes = {3, 3, 3, 2};
    uint32_t offset = 0;
    for (GLuint location = 0; location < sizes.size(); ++location) {
      // The stride is 44 bytes, and the offsets run 0, 12, 24, 36.
      gs.VertexAttribPointer(location, sizes[location], GL_FLOAT, false, 11 * sizeof(float), offset);
      gs.EnableVertexAttribArray(location);
      offset += sizes[location] * sizeof(float);
    }
    // With blending off, the shader's alpha reaches the target as written, so the tests can check
    // opacity and a transparent margin. With culling off, either winding draws.
    gs.Disable(GL_BLEND);
    gs.Disable(GL_CULL_FACE);
  }

  // Clears to opaque black, draws the quad with the current program and
  // reads the pixels back, row by row from the bottom.
  std::vector<image::Pixel> Draw() {
    target_.Clear();
    gs_.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    return target_.Pixels();
  }

 private:
  gls::GLS& gs_;
  testsupport::OffscreenTarget target_;
};

struct Rgba {
  float r, g, b, a;
};

// Within 2 of 255 in every channel.
void expectColor(const image::Pixel& got, Rgba want) {
  // Each wanted channel in 0..1 is scaled to 255 and rounded: 0.5 gives lround(127.5) = 128, so
  // 126 to 130 pass.
  const uint8_t channels[] = {got.R, got.G, got.B, got.A};
  const float wanted[] = {want.r, want.g, want.b, want.a};
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(channels[c], std::lround(wanted[c] * 255), 2) << "channel " << c;
  }
}

// Uploads values.size() / width elements to the named uniform of the program in use, so UseProgram
// must come first; 6 floats at width 3 make two vec3s.
void uniform(gls::Program& p, const char* name, void (*set)(GLint, GLsizei, const GLfloat*), int width,
             const std::vector<float>& values) {
  set(p.GetUniformLocation(name), static_cast<GLsizei>(values.size()) / width, values.data());
}

// The camera looks down -z at the quad one unit away; `normalSign` -1 turns
// the vertex normal away from the viewer.
void standardSetup(gls::Program& p, std::vector<float> material, float normalSign = 1) {
  // MVP is the identity, so the quad's positions are clip coordinates. In the column-major
  // ModelViewMatrix, element 14 is the z translation, which places the quad at z = -1 in eye
  // space, two units from a light at (0, 0, 1). A normalSign of -1 flips the normal. The 18
  // material floats upload as 6 vec3s.
  const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::vector<float> modelView = identity;
  modelView[14] = -1;
  const float s = normalSign;
  const std::vector<float> normalMatrix = {s, 0, 0, 0, s, 0, 0, 0, s};
  gls::glUniformMatrix4fv(p.GetUniformLocation("MVP"), 1, GL_FALSE, identity.data());
  gls::glUniformMatrix4fv(p.GetUniformLocation("ModelViewMatrix"), 1, GL_FALSE, modelView.data());
  gls::glUniformMatrix3fv(p.GetUniformLocation("NormalMatrix"), 1, GL_FALSE, normalMatrix.data());
  uniform(p, "Material", gls::glUniform3fv, 3, material);
}

// Ambient, diffuse, specular and emissive colour, (shininess, opacity, point size), rotation.
const std::vector<float> kMaterial = {0.2f, 0.2f, 0.2f, 0.4f, 0.2f, 0.6f, 0.2f, 0.1f, 0.0f,
                                      0.1f, 0.0f, 0.0f, 8.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f};

// A spot light at (0, 0, 1) whose axis is `degrees` off the line to the lit point.
std::vector<float> spotLight(double degrees, float cutoff) {
  // Fifteen floats, five vec3s: white colour, position (0, 0, 1), the axis (sin a, 0, -cos a)
  // lying a degrees off -z, then 1 and the cut-off in degrees, then zeros.
  const float angle = static_cast<float>(degrees * M_PI / 180);
  return {1, 1, 1, 0, 0, 1, std::sin(angle), 0, -std::cos(angle), 1, cutoff, 0, 0, 0, 0};
}

TEST_F(Library, StandardLightsTheSurface) {
  const float cos80 = static_cast<float>(std::cos(80 * M_PI / 180));
  const Rgba emissiveOnly = {0.1f, 0, 0, 0.5f};
  struct Case {
    const char* what;
    Counts counts;
    const char* light;  // uniform name
    std::vector<float> values;
    Rgba want;
    float normalSign = 1;
  };
  // Numbers from kMaterial (diffuse 0.4, 0.2, 0.6; specular 0.2, 0.1, 0; emissive 0.1, 0, 0; alpha
  // from opacity 0.5). Head-on at 0.5 is half of diffuse plus specular, (0.3, 0.15, 0.3), plus
  // emissive. The point case is a third of 0.9 × (0.6, 0.3, 0.6), plus emissive. The spot case
  // scales (0.6, 0.3, 0.6) by cos 80°. A cut-off of 120 passes 80 but not 100, and a cut-off of 70
  // passes neither. Ambient 0.2 × 6 saturates.
  const Case cases[] = {
      {"unlit: diffuse and emissive", {}, nullptr, {}, {0.5f, 0.2f, 0.6f, 0.5f}},
      {"ambient, clamped to 1", {1, 0, 0, 0, 0}, "AmbientLightColor", {6, 6, 6}, {1, 1, 1, 0.5f}},
      {"directional head-on", {0, 1, 0, 0, 0}, "DirLight", {0.5f, 0.5f, 0.5f, 0, 0, 1}, {0.4f, 0.15f, 0.3f, 0.5f}},
      {"directional, normal turned away",
       {0, 1, 0, 0, 0},
       "DirLight",
       {0.5f, 0.5f, 0.5f, 0, 0, 1},
       {0.4f, 0.15f, 0.3f, 0.5f},
       -1},
      {"directional from behind", {0, 1, 0, 0, 0}, "DirLight", {0.5f, 0.5f, 0.5f, 0, 0, -1}, emissiveOnly},
      {"point two units away",
       {0, 0, 1, 0, 0},
       "PointLight",
       {0.9f, 0.9f, 0.9f, 0, 0, 1, 0.5f, 0.25f, 0},
       {0.28f, 0.09f, 0.18f, 0.5f}},
      {"spot inside its cone",
       {0, 0, 0, 1, 0},
       "SpotLight",
       spotLight(80, 120),
       {0.1f + 0.6f * cos80, 0.3f * cos80, 0.6f * cos80, 0.5f}},
      {"spot cut-off above 90 acts as 90", {0, 0, 0, 1, 0}, "SpotLight", spotLight(100, 120), emissiveOnly},
      {"spot outside its cone", {0, 0, 0, 1, 0}, "SpotLight", spotLight(80, 70), emissiveOnly},
  };
  // One target serves every case. Each case builds a fresh program for its counts, and the ASSERT
  // stops the test at the first failed build.
  Canvas canvas(*gs, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto program = build("standard", c.counts);
    ASSERT_NE(program, nullptr);
    gs->UseProgram(*program);
    standardSetup(*program, kMaterial, c.normalSign);
    if (c.light != nullptr) uniform(*program, c.light, gls::glUniform3fv, 3, c.values);
    expectColor(canvas.Draw()[0], c.want);
  }
}

// The surface normal is turned 30 degrees from the view axis towards +x and
// the light comes along +x: the reflected light meets the view at 30 degrees
// (Phong: cos² 30° = 0.75), the half vector of light and view lies 15
// degrees off the normal (Blinn: cos² 15° = (1 + cos 30°) / 2).
TEST_F(Library, StandardHighlightOffTheAxisIsPhongOrBlinn) {
  const double cos30 = std::cos(M_PI / 6);
  struct Case {
    const char* what;
    gls::ShaderDefines defines;
    double highlight;
  };
  const Case cases[] = {
      {"Phong", {}, cos30 * cos30},
      {"Blinn", {{{"BLINN", ""}}}, (1 + cos30) / 2},
  };
  Canvas canvas(*gs, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto program = build("standard", {0, 1, 0, 0, 0}, c.defines);
    ASSERT_NE(program, nullptr);
    gs->UseProgram(*program);
    // Only a white specular colour, shininess 2.
    standardSetup(*program, {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 2, 1, 0, 0, 0, 0});
    const float c30 = static_cast<float>(cos30);
    // The matrix is column-major: its third column, the image of the vertex normal (0, 0, 1), is
    // (0.5, 0, cos 30°), tilted 30 degrees towards +x. It replaces the NormalMatrix that
    // standardSetup just set.
    const std::vector<float> turn = {c30, 0, -0.5f, 0, 1, 0, 0.5f, 0, c30};  // 30 degrees about y
    gls::glUniformMatrix3fv(program->GetUniformLocation("NormalMatrix"), 1, GL_FALSE, turn.data());
    // A white directional light along (1, 0, 0). With diffuse and emissive at zero the pixel is
    // the highlight alone, and opacity 1 gives alpha 1.
    uniform(*program, "DirLight", gls::glUniform3fv, 3, {1, 1, 1, 1, 0, 0});
    const auto h = static_cast<float>(c.highlight);
    expectColor(canvas.Draw()[0], {h, h, h, 1});
  }
}

// A 2 × 2 texture, red and green in its first row (t = 0), blue and yellow
// in its second, drawn over 4 × 4 pixels whose texture coordinates are odd
// eighths: none falls on a texel's edge after the transforms below.
TEST_F(Library, StandardPlacesItsTextureByFlipRepeatAndOffset) {
  // Each row string reads left to right for x = 0..3, at texture coordinates 1/8, 3/8, 5/8 and
  // 7/8, and a fraction below 0.5 picks the first texel. For "repeated, then shifted", 2 · 1/8 +
  // 0.5 = 0.75 gives G, while 2 · 3/8 + 0.5 = 1.25 wraps to 0.25 and gives R, hence GRGR.
  struct Case {
    const char* what;
    float flip;
    std::array<float, 2> repeat;
    std::array<float, 2> offset;
    std::array<const char*, 4> rows;  // from the bottom
  };
  // For the last case the bottom row has v = 1/8, so 2 · 7/8 + 0.5 = 2.25 has fraction 0.25, which
  // falls in the first row: RRGG.
  const Case cases[] = {
      {"as it is", 0, {1, 1}, {0, 0}, {"RRGG", "RRGG", "BBYY", "BBYY"}},
      {"flipped", 1, {1, 1}, {0, 0}, {"BBYY", "BBYY", "RRGG", "RRGG"}},
      {"repeated twice across", 0, {2, 1}, {0, 0}, {"RGRG", "RGRG", "BYBY", "BYBY"}},
      {"repeated twice up", 0, {1, 2}, {0, 0}, {"RRGG", "BBYY", "RRGG", "BBYY"}},
      {"shifted a quarter across", 0, {1, 1}, {0.25f, 0}, {"RGGR", "RGGR", "BYYB", "BYYB"}},
      {"shifted up, wrapping", 0, {1, 1}, {0, 0.75f}, {"BBYY", "RRGG", "RRGG", "BBYY"}},
      // The offset is added after the repeat: (2u + 0.5, not 2(u + 0.5)).
      {"repeated, then shifted", 0, {2, 1}, {0.5f, 0}, {"GRGR", "GRGR", "YBYB", "YBYB"}},
      // The flip comes first: 2(1 - v) + 0.5.
      {"flipped, repeated, then shifted", 1, {1, 2}, {0, 0.5f}, {"RRGG", "BBYY", "RRGG", "BBYY"}},
  };
  // The texels upload row by row, so the first two form the bottom row at t = 0.
  const std::array<std::array<uint8_t, 4>, 4> texels = {
      {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}}};
  const auto colour = [](char letter) -> Rgba {
    switch (letter) {
      case 'R':
        return {1, 0, 0, 1};
      case 'G':
        return {0, 1, 0, 1};
      case 'B':
        return {0, 0, 1, 1};
      default:
        return {1, 1, 0, 1};
    }
  };

  Canvas canvas(*gs, 4, 4);
  auto program = build("standard", {0, 0, 0, 0, 1});
  ASSERT_NE(program, nullptr);
  gs->UseProgram(*program);
  // White diffuse, nothing else: the colour is the texel.
  standardSetup(*program, {0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0});
  gs->ActiveTexture(GL_TEXTURE0);
  gs->BindTexture(GL_TEXTURE_2D, gs->GenTexture());
  // The span covers all 16 bytes, the nested arrays lying back to back.
  gs->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE,
                 std::span<const uint8_t>(texels[0].data(), sizeof texels));
  // GL's default minification filter uses mipmaps, which this single-level texture lacks. Nearest
  // filtering also gives each pixel exactly one texel's colour.
  for (GLenum filter : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER}) {
    gs->TexParameteri(GL_TEXTURE_2D, filter, GL_NEAREST);
  }
  // Coordinates past 1 wrap around, as the repeat and offset cases expect.
  for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) gs->TexParameteri(GL_TEXTURE_2D, wrap, GL_REPEAT);
  gls::glUniform1i(program->GetUniformLocation("MatTexture[0]"), 0);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Three vec2s for the one texture: offset, repeat, then flip and the visible flag.
    uniform(*program, "MatTexinfo", gls::glUniform2fv, 2,
            {c.offset[0], c.offset[1], c.repeat[0], c.repeat[1], c.flip, 1});
    const auto pixels = canvas.Draw();
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        SCOPED_TRACE(util::Sprintf("pixel (%d, %d)", x, y));
        // Pixels come row by row from the bottom, so pixel (x, y) sits at 4y + x and matches
        // rows[y][x].
        expectColor(pixels[4 * y + x], colour(c.rows[y][x]));
      }
    }
  }
}

// Four one-texel textures: red, green at half alpha, yellow, blue.
TEST_F(Library, StandardMixesTheFirstThreeVisibleTextures) {
  const std::array<std::array<uint8_t, 4>, 4> texels = {
      {{255, 0, 0, 255}, {0, 255, 0, 128}, {255, 255, 0, 255}, {0, 0, 255, 255}}};
  Canvas canvas(*gs, 1);
  auto program = build("standard", {0, 0, 0, 0, 4});
  ASSERT_NE(program, nullptr);
  gs->UseProgram(*program);
  // White diffuse, nothing else: the colour is the mix.
  standardSetup(*program, {0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0});
  // Each texture goes to unit k with MatTexture[k] pointing there. Only the minification filter is
  // set, since it is the one that uses mipmaps by default.
  for (int k = 0; k < 4; ++k) {
    gs->ActiveTexture(GL_TEXTURE0 + k);
    gs->BindTexture(GL_TEXTURE_2D, gs->GenTexture());
    gs->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, std::span<const uint8_t>(texels[k]));
    gs->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gls::glUniform1i(program->GetUniformLocation(util::Sprintf("MatTexture[%d]", k)), k);
  }

  // The second texel's alpha of 128 as a float, about 0.502.
  const float half = 128.f / 255;
  struct Case {
    std::array<float, 4> visible;
    Rgba want;
  };
  // In the first case red shows first, then green mixes over it by its alpha of one half: (1 -
  // half, half, 0). In the last case yellow at full alpha covers the red and green mix.
  const Case cases[] = {
      {{1, 1, 0, 1}, {1 - half, half, 0, 1}},  // green over red; the fourth is never sampled
      {{0, 0, 0, 1}, {1, 1, 1, 1}},            // nothing visible: white
      {{0, 1, 0, 0}, {0, 1, 0, half}},         // the first visible one replaces white
      {{1, 1, 1, 0}, {1, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(util::Sprintf("visible %g %g %g %g", c.visible[0], c.visible[1], c.visible[2], c.visible[3]));
    std::vector<float> info;
    // Six floats per texture: offset 0, repeat 1, flip 0 and the visible flag; four textures give
    // 24.
    for (float visible : c.visible) info.insert(info.end(), {0, 0, 1, 1, 0, visible});
    uniform(*program, "MatTexinfo", gls::glUniform2fv, 2, info);
    expectColor(canvas.Draw()[0], c.want);
  }
}

// Eight pixels whose texture coordinates x are 1/16, 3/16, ... 15/16: the
// rectangles' right edges fall on pixel centres.
TEST_F(Library, PanelDrawsItsRectanglesAndDiscardsOutsideItsBounds) {
  // On the single row, the texture coordinate y is 1/2 for every pixel.
  Canvas canvas(*gs, 8);
  auto program = build("panel", {});
  ASSERT_NE(program, nullptr);
  gs->UseProgram(*program);
  const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  gls::glUniformMatrix4fv(program->GetUniformLocation("ModelMatrix"), 1, GL_FALSE, identity.data());
  uniform(*program, "Panel", gls::glUniform4fv, 4,
          {
              0.0625f, -1, 0.9375f, 2,  // bounds
              0.1875f, -1, 0.375f,  3,  // border
              0.1875f, -1, 0.25f,   3,  // padding
              0.1875f, -1, 0.125f,  3,  // content
              0,       0,  1,       1,  // border colour
              0,       1,  0,       1,  // padding colour
              1,       0,  0,       1,  // content colour
              0,       0,  0,       0,  // no texture
          });
  const Rgba cleared = {0, 0, 0, 1};
  const Rgba content = {1, 0, 0, 1};
  const Rgba margin = {1, 1, 1, 0};
  // Pixels 0 and 7, at 1/16 and 15/16, keep the clear colour, as they are discarded outside the
  // bounds. Pixels 1 and 2 get the content red, 3 the padding green and 4 the border blue. Pixels
  // 5 and 6 lie inside the bounds but outside the border, so they get white at alpha 0.
  const Rgba want[] = {cleared, content, content, {0, 1, 0, 1}, {0, 0, 1, 1}, margin, margin, cleared};
  const auto pixels = canvas.Draw();
  for (int x = 0; x < 8; ++x) {
    SCOPED_TRACE(x);
    expectColor(pixels[x], want[x]);
  }
}

}  // namespace
