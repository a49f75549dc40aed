/*
 * Tests Program and gls::Uniform against a real Mesa context: a build happens once and leaves only
 * its linked program behind, compile and link errors carry their messages and leak no GL objects,
 * compile warnings reach the log whole, and uniform locations are looked up once per program and
 * name. Object counts come from scanning GL names directly, around the state object.
 */
#include "gls/program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "gls/test_helpers.h"
#include "gls/uniform.h"

namespace {

using gls::GLS;
using gls::NewGLS;

const char* const kVertex =
    "#version 330 core\n"
    "uniform vec4 Offset;\n"
    "uniform vec4 Color;\n"
    "void main() { gl_Position = Offset + Color; }\n";

const char* const kBrokenFragment =
    "#version 330 core\n"
    "out vec4 FragColor;\n"
    "void main() {\n"
    "  FragColor = vec4(1.0)\n"
    "}\n";

// Uses EXPECT rather than ASSERT, so the program comes back even from a failed build and the
// caller carries on.
std::unique_ptr<gls::Program> Built(GLS& gs, const std::string& vertex) {
  auto program = gs.NewProgram();
  program->AddShader(GL_VERTEX_SHADER, vertex);
  const auto status = program->Build();
  EXPECT_TRUE(status.ok()) << status.error().message;
  return program;
}

// GL objects that exist among the first names: a failed build must leave no more behind.
int Live(GLboolean (*is)(GLuint)) {
  int n = 0;
  // Checks names 1 to 1999, one GL query each.
  for (GLuint name = 1; name < 2000; ++name) n += is(name) == GL_TRUE;
  return n;
}

TEST(ProgramOnMesa, BuildsOnceFromItsStages) {
  const auto gs = NewGLS();
  auto empty = gs->NewProgram();
  const auto none = empty->Build();
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message, "no shaders supplied");

  // Counted before the build, so only what the build itself leaves behind is compared.
  const int shaders = Live(gls::glIsShader);
  auto program = Built(*gs, kVertex);
  EXPECT_NE(program->Handle(), 0u);
  EXPECT_EQ(gls::glIsProgram(program->Handle()), GL_TRUE);
  // The linked program keeps its stages only as long as it needs them.
  GLint attached = -1;
  gls::glGetProgramiv(program->Handle(), GL_ATTACHED_SHADERS, &attached);
  EXPECT_EQ(attached, 1);
  GLuint stage = 0;
  // The program's one attached shader, read straight from GL.
  gls::glGetAttachedShaders(program->Handle(), 1, nullptr, &stage);
  GLint flagged = GL_FALSE;
  gls::glGetShaderiv(stage, GL_DELETE_STATUS, &flagged);
  // Build has already deleted its stage, yet GL only flags the shader while the program still
  // holds it, which is why the live count rises by exactly one.
  EXPECT_EQ(flagged, GL_TRUE);
  EXPECT_EQ(Live(gls::glIsShader), shaders + 1);

  // A second Build of a built program is refused without touching GL.
  const auto again = program->Build();
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().message, "program already built");
}

TEST(ProgramOnMesa, ACompileErrorNamesTheStageAndListsItsSource) {
  const auto gs = NewGLS();
  const int shaders = Live(gls::glIsShader);
  const int programs = Live(gls::glIsProgram);
  auto program = gs->NewProgram();
  program->AddShader(GL_VERTEX_SHADER, kVertex);
  program->AddShader(GL_FRAGMENT_SHADER, kBrokenFragment);
  const auto status = program->Build();
  ASSERT_FALSE(status.ok());
  // The stage name, Mesa's log for the failing line, then the listing of six entries: five source
  // lines and the closing entry.
  EXPECT_EQ(status.error().message,
            "error compiling Fragment Shader: 0:5(1): error: syntax error, unexpected '}', expecting ',' or ';'\n"
            "1:#version 330 core\n"
            "2:out vec4 FragColor;\n"
            "3:void main() {\n"
            "4:  FragColor = vec4(1.0)\n"
            "5:}\n"
            "6:\n");
  EXPECT_EQ(program->Handle(), 0u);
  // Both the vertex stage that compiled and the program are gone again.
  EXPECT_EQ(Live(gls::glIsShader), shaders);
  EXPECT_EQ(Live(gls::glIsProgram), programs);

  // The handle was cleared by the failed build, so the same program builds again, now without the
  // listing.
  program->ShowSource = false;
  const auto bare = program->Build();
  ASSERT_FALSE(bare.ok());
  EXPECT_EQ(bare.error().message,
            "error compiling Fragment Shader: 0:5(1): error: syntax error, unexpected '}', expecting ',' or ';'\n");
}

TEST(ProgramOnMesa, ALinkErrorCarriesTheProgramLog) {
  const auto gs = NewGLS();
  const int shaders = Live(gls::glIsShader);
  const int programs = Live(gls::glIsProgram);
  auto program = gs->NewProgram();
  program->AddShader(GL_VERTEX_SHADER, "#version 330 core\nvec4 f();\nvoid main() { gl_Position = f(); }\n");
  const auto status = program->Build();
  ASSERT_FALSE(status.ok());
  // Every stage compiles; only linking finds that the function has no body.
  EXPECT_EQ(status.error().message, "error linking program: error: unresolved reference to function `f'\n");
  EXPECT_EQ(program->Handle(), 0u);
  EXPECT_EQ(Live(gls::glIsShader), shaders);
  EXPECT_EQ(Live(gls::glIsProgram), programs);
}

TEST(ProgramOnMesa, ACompileWarningIsLoggedWhole) {
  const auto gs = NewGLS();
  gls::LogCapture log;
  auto program = gs->NewProgram();
  // A source of its own each run: the driver's shader cache would skip the compile, and its log.
  const std::string unique = std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
  const auto shader =
      program->CompileShader(GL_VERTEX_SHADER, "#version 330 core\n#extension GL_XYZ_none : warn\n// " + unique +
                                                   "\nvoid main() { gl_Position = vec4(0); }\n");
  ASSERT_TRUE(shader.ok());
  // Exactly one warning, and it is the shader's own info log, unshortened.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], gs->GetShaderInfoLog(*shader));
  EXPECT_NE(log.Lines()[0].find("GL_XYZ_none"), std::string::npos);
  gs->DeleteShader(*shader);
}

TEST(ProgramOnMesaDeathTest, AddShaderAfterBuildAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // AddShader on a built program goes through Log().Fatal, whose output the death test matches.
  EXPECT_DEATH(
      {
        const auto gs = NewGLS();
        auto program = Built(*gs, kVertex);
        program->AddShader(GL_FRAGMENT_SHADER, kBrokenFragment);
      },
      "LOG FATAL");
}

// The first lookup asks GL and stores the -1; the second is answered by the program's map.
TEST(ProgramOnMesa, AMissingUniformIsAskedOnceAndLoggedOnce) {
  const auto gs = NewGLS();
  auto program = Built(*gs, kVertex);
  gls::LogCapture log;
  EXPECT_EQ(program->GetUniformLocation("Missing"), -1);
  EXPECT_EQ(program->GetUniformLocation("Missing"), -1);
  EXPECT_EQ(gs->Stats().UnilocMiss, 1u);
  EXPECT_EQ(gs->Stats().UnilocHits, 1u);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Program.GetUniformLocation(Missing): NOT FOUND"});

  // Each program keeps its own cache, and warns on its own.
  auto other = Built(*gs, kVertex);
  EXPECT_EQ(other->GetUniformLocation("Missing"), -1);
  EXPECT_EQ(gs->Stats().UnilocMiss, 2u);
  EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(UniformOnMesa, LocationsAreCachedPerProgram) {
  const auto gs = NewGLS();
  auto a = Built(*gs, kVertex);
  auto b = Built(*gs, "#version 330 core\nuniform vec4 Color;\nvoid main() { gl_Position = Color; }\n");
  const GLint inA = gls::glGetUniformLocation(a->Handle(), "Color");
  const GLint inB = gls::glGetUniformLocation(b->Handle(), "Color");
  // The two programs must give different locations, or the table could not tell which program
  // answered.
  ASSERT_NE(inA, inB);

  gls::Uniform color;
  color.Init("Color");
  // Each step makes a program current and asks for "Color": `misses` and `hits` are the running
  // totals of the program maps' counters.
  const struct {
    gls::Program* current;
    GLint location;
    uint64_t misses;
    uint64_t hits;
  } steps[] = {
      {a.get(), inA, 1, 0},  // asked of GL
      {a.get(), inA, 1, 0},  // the uniform's own cache
      {b.get(), inB, 2, 0},  // another program: asked of GL
      {a.get(), inA, 2, 1},  // back: the program's map answers
      {b.get(), inB, 2, 2},
  };
  for (const auto& s : steps) {
    // Location goes by the program current at the time of the call.
    gs->UseProgram(*s.current);
    EXPECT_EQ(color.Location(*gs), s.location);
    EXPECT_EQ(gs->Stats().UnilocMiss, s.misses);
    EXPECT_EQ(gs->Stats().UnilocHits, s.hits);
  }
  EXPECT_EQ(color.Name(), "Color");
}

TEST(UniformOnMesa, PlainAndIndexedNamesStayApart) {
  const auto gs = NewGLS();
  auto program = Built(*gs,
                       "#version 330 core\nuniform vec4 PointLight[3];\n"
                       "void main() { gl_Position = PointLight[0] + PointLight[1] + PointLight[2]; }\n");
  gs->UseProgram(*program);
  const GLuint h = program->Handle();
  const GLint first = gls::glGetUniformLocation(h, "PointLight");
  const GLint second = gls::glGetUniformLocation(h, "PointLight[1]");
  const GLint third = gls::glGetUniformLocation(h, "PointLight[2]");
  // Distinct locations let the checks below tell the plain name from the indexed one.
  ASSERT_NE(first, third);

  gls::Uniform light;
  light.Init("PointLight");
  // Index 2 gives the location of "PointLight[2]".
  EXPECT_EQ(light.LocationIdx(*gs, 2), third);
  const gls::Stats before = gs->Stats();
  EXPECT_EQ(light.LocationIdx(*gs, 2), third);
  // Asking for the same index again adds neither a hit nor a miss to any program's map.
  EXPECT_EQ(gs->Stats().UnilocMiss + gs->Stats().UnilocHits, before.UnilocMiss + before.UnilocHits);

  // Plain and indexed lookups alternate, and each still gets its own location.
  EXPECT_EQ(light.Location(*gs), first);
  EXPECT_EQ(light.LocationIdx(*gs, 2), third);
  EXPECT_EQ(light.Location(*gs), first);
  EXPECT_EQ(light.LocationIdx(*gs, 1), second);
  EXPECT_EQ(light.LocationIdx(*gs, 2), third);
}

// Location needs a current program and aborts when there is none.
TEST(UniformOnMesaDeathTest, ALocationWithoutACurrentProgramAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        const auto gs = NewGLS();
        gls::Uniform u;
        u.Init("Color");
        u.Location(*gs);
      },
      "no program is current");
}

}  // namespace
