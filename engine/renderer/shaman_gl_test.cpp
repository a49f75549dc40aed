// The manager's generated stages and its cache of programs, on the real GL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "renderer/test_helpers.h"

namespace {

using renderer::Counts;
using renderer::ShaderSpecs;
using renderer::SpecsFor;

class Manager : public renderer::ShamanOnMesa {};

// A fragment stage that does not compile shows the text it was given.
TEST_F(Manager, StagesAreHeadedByVersionAndDefines) {
  // The missing semicolon makes the fragment stage fail to compile.
  sm.AddShader("broken_fragment",
               "precision highp float;\n"
               "out vec4 FragColor;\n"
               "void main() { FragColor = vec4(1.0) }\n");
  // The vertex source is built in, so only the fragment stage can fail.
  sm.AddProgram("broken", "basic_vertex", "broken_fragment");
  gls::ShaderDefines defines;
  defines["ZED"] = "z";
  defines["DIR_LIGHTS"] = "7";  // replaces the count
  // Called directly, so no light mask zeroes counts. AMB 1 and MAT 3 show as given, and the test
  // expects DIR_LIGHTS 7 from the extra define in place of the count's 2, with ZED after the five
  // counts.
  const auto program = sm.GenProgram(SpecsFor("broken", {1, 2, 0, 0, 3}, defines));
  ASSERT_FALSE(program.ok());
  const std::string& message = program.error().message;
  // rfind from position 0 is a prefix test.
  EXPECT_EQ(message.rfind("error compiling Fragment Shader: ", 0), 0u) << message;
  EXPECT_NE(message.find("01:#version 330 core\n"
                         "02:#define AMB_LIGHTS 1\n"
                         "03:#define DIR_LIGHTS 7\n"
                         "04:#define POINT_LIGHTS 0\n"
                         "05:#define SPOT_LIGHTS 0\n"
                         "06:#define MAT_TEXTURES 3\n"
                         "07:#define ZED z\n"
                         "08:precision highp float;\n"),
            std::string::npos)
      << message;
}

// The frame goes on without such a program and asks for it again; one line
// per program says why.
TEST_F(Manager, ReportsAProgramThatCannotBeMadeOnceAtError) {
  gls::LogCapture log(renderer::Log());
  // Uses an undeclared FragColor and lacks a semicolon, so the fragment stage fails to compile.
  sm.AddShader("broken_fragment", "void main() { FragColor = vec4(1.0) }\n");
  sm.AddProgram("broken", "basic_vertex", "broken_fragment");
  const auto errorLines = [&] {
    std::vector<std::string> lines;
    for (const logger::Event& e : log.Events()) {
      if (e.level == logger::ERROR) lines.push_back(e.usermsg);
    }
    return lines;
  };
  struct Case {
    const char* what;
    ShaderSpecs specs;
    const char* heading;
  };
  // The second case differs only in texture count, so it is a new program with its own line; the
  // third fails before any GL call.
  const Case cases[] = {
      {"a stage that does not compile", SpecsFor("broken", {}),
       "Can't make program broken: error compiling Fragment Shader: "},
      {"the same sources for another texture count", SpecsFor("broken", {0, 0, 0, 0, 1}),
       "Can't make program broken: error compiling Fragment Shader: "},
      {"a program not registered", SpecsFor("nowhere", {}), "Can't make program nowhere: Program:nowhere not found"},
  };
  std::size_t reported = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each request is made on two frames; only the first may add an error line.
    for (int frame = 1; frame <= 2; ++frame) {
      const auto selected = sm.SetProgram(c.specs);
      ASSERT_FALSE(selected.ok());
      const auto lines = errorLines();
      ASSERT_EQ(lines.size(), reported + 1);
      EXPECT_EQ(lines.back().rfind(c.heading, 0), 0u) << lines.back();
      // The build log and the numbered source come with it.
      EXPECT_NE(lines.back().find(selected.error().message), std::string::npos) << lines.back();
    }
    ++reported;
  }
  // The first specs fail again after the others, still without a fourth line.
  EXPECT_FALSE(sm.SetProgram(cases[0].specs).ok());
  EXPECT_EQ(errorLines().size(), reported);
}

// Asks GL itself, not the wrapper, which program is bound.
GLuint currentProgram() {
  GLint current = 0;
  gls::glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  return static_cast<GLuint>(current);
}

TEST_F(Manager, CachesProgramsBySpecs) {
  auto oneTexture = SpecsFor("standard", {1, 2, 0, 0, 1});
  // Only ambient lights are used, so the directional count of 2 is zeroed before the program is
  // looked up or made.
  oneTexture.UseLights = material::UseLightAmbient;
  const auto select = [&](const ShaderSpecs& s) {
    const auto changed = sm.SetProgram(s);
    EXPECT_TRUE(changed.ok()) << changed.error().message;
    return changed.ok() && *changed;
  };

  EXPECT_TRUE(select(oneTexture));
  ASSERT_EQ(sm.Generated().size(), 1u);
  const ShaderSpecs& made = sm.Generated()[0].specs;
  EXPECT_EQ(made.AmbientLightsMax, 1);
  EXPECT_EQ(made.DirLightsMax + made.PointLightsMax + made.SpotLightsMax, 0);
  gls::Program* first = sm.Generated()[0].program.get();
  EXPECT_EQ(gs->Prog(), first);
  EXPECT_EQ(currentProgram(), first->Handle());

  // Same specs while current: nothing changes and false comes back.
  EXPECT_FALSE(select(oneTexture));
  auto morePointLights = oneTexture;
  morePointLights.PointLightsMax = 5;  // not among the light kinds used
  // Point lights are zeroed by the mask, so these specs equal the cached ones.
  EXPECT_FALSE(select(morePointLights));
  EXPECT_EQ(sm.Generated().size(), 1u);

  auto twoTextures = oneTexture;
  twoTextures.MatTexturesMax = 2;
  // The texture count is outside the mask, so this is a second program; the two directional
  // requests below make a third and fourth.
  EXPECT_TRUE(select(twoTextures));
  auto twoDirLights = SpecsFor("standard", {0, 2, 0, 0, 1});
  twoDirLights.UseLights = material::UseLightDirectional;
  EXPECT_TRUE(select(twoDirLights));
  auto oneDirLight = twoDirLights;
  oneDirLight.DirLightsMax = 1;
  EXPECT_TRUE(select(oneDirLight));
  ASSERT_EQ(sm.Generated().size(), 4u);

  // Back to the first: found, not built again.
  EXPECT_TRUE(select(oneTexture));
  EXPECT_EQ(sm.Generated().size(), 4u);
  EXPECT_EQ(gs->Prog(), first);
  EXPECT_EQ(currentProgram(), first->Handle());

  // Any program of the name serves a unique request: the last selection if
  // it has the name, else the first one made.
  EXPECT_TRUE(select(twoTextures));
  auto unique = SpecsFor("standard", {2, 2, 2, 2, 4});
  unique.ShaderUnique = true;
  // The current program has the name, so it serves the unique request without rebinding; it is the
  // two-texture program.
  EXPECT_FALSE(select(unique));
  EXPECT_EQ(gs->Prog(), sm.Generated()[1].program.get());
  EXPECT_TRUE(select(SpecsFor("basic", {})));
  // Now the current program is basic, so the cache search returns the first program made under
  // this name.
  EXPECT_TRUE(select(unique));
  EXPECT_EQ(gs->Prog(), first);
  EXPECT_EQ(sm.Generated().size(), 5u);
}

TEST_F(Manager, ReselectsItsProgramAfterAnotherWasMadeCurrent) {
  const auto standard = SpecsFor("standard", {1, 1, 0, 0, 0});
  ASSERT_TRUE(sm.SetProgram(standard).ok());
  const GLuint selected = currentProgram();

  auto other = sm.GenProgram(SpecsFor("basic", {}));
  ASSERT_TRUE(other.ok()) << other.error().message;
  // Bound without the manager, though through the same GL state, so the manager sees its program
  // is no longer bound.
  gs->UseProgram(**other);
  ASSERT_NE(currentProgram(), selected);

  const auto changed = sm.SetProgram(standard);
  ASSERT_TRUE(changed.ok());
  // Rebound from the cache: true, and no new program.
  EXPECT_TRUE(*changed);
  EXPECT_EQ(currentProgram(), selected);
  EXPECT_EQ(sm.Generated().size(), 1u);

  const auto again = sm.SetProgram(standard);
  ASSERT_TRUE(again.ok());
  // Already current, so false.
  EXPECT_FALSE(*again);
}

}  // namespace
