/*
 * Tests the shader manager without GL: include expansion with repeats, errors, the nesting and
 * count limits, and the version and define header. It also covers the request rules of
 * ShaderSpecs::equals, the failures GenProgram and SetProgram report before any GL call, and when
 * AddDefaultShaders copies the shared library. Each manager starts empty, so only what a test
 * registers exists, apart from the library copy in the last test.
 */
#include "renderer/shaman.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using renderer::ShaderSpecs;
using renderer::Shaman;

// A manager with a small registry of chunks; nothing here reaches GL.
class Includes : public ::testing::Test {
 protected:
  // a holds plain text, nested includes a between two lines, rep is a repeat piece with an {i}
  // slot and no line break, and the last three are an empty chunk, a self-include and a two-chunk
  // cycle.
  Includes() {
    sm.AddChunk("a", "A\n");
    sm.AddChunk("nested", "N1\n#include <a>\nN2\n");
    sm.AddChunk("rep", "r{i};");
    sm.AddChunk("empty", "");
    sm.AddChunk("self", "#include <self>\n");
    sm.AddChunk("ping", "#include <pong>\n");
    sm.AddChunk("pong", "#include <ping>\n");
  }

  Shaman sm;
};

TEST_F(Includes, ExpandsDirectives) {
  gls::ShaderDefines defines;
  defines["N"] = "3";
  defines["TWO"] = "2";
  defines["ZERO"] = "0";
  defines["NEG"] = "-2";
  // NEG and PLUS check the sign handling: -2 keeps one untouched copy, +2 gives two copies.
  defines["PLUS"] = "+2";
  struct Case {
    const char* text;
    const char* want;
  };
  // For nested, the inner "#include <a>\n" becomes "\nA\n" and the outer directive's own line
  // break is consumed, so y follows N2's line break directly.
  const Case cases[] = {
      {"no directive", "no directive"},
      // The blank line after the directive is consumed with it.
      {"#include <a>\n\n// c", "\nA\n// c"},
      {"x #include <nested>\ny", "x \nN1\n\nA\nN2\ny"},
      {"#include <a>\nX\n#include <a>\nY", "\nA\nX\n\nA\nY"},
      {"#include <rep> [N]", "\nr0;\nr1;\nr2;"},
      {"#include <rep> [PLUS]", "\nr0;\nr1;"},
      {"#include <rep> [ZERO]", "\nr{i};"},
      {"#include <rep> [NEG]", "\nr{i};"},
      {"a#include <rep> [UNDEFINED]b", "ab"},
      // The bracket may open on the next line; it closes at the line's last "]".
      {"#include <rep>\n[TWO]", "\nr0;\nr1;"},
      {"#include <rep> [UNDEFINED] x [N]\ny", "\ny"},
      {"#include<a>", "#include<a>"},
      {"#include <a>\r\nX", "\nA\nX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = sm.processIncludes(c.text, &defines);
    ASSERT_TRUE(got.ok()) << got.error().message;
    EXPECT_EQ(*got, c.want);
  }
}

TEST_F(Includes, RepeatWithoutDefinesRemovesTheDirective) {
  // With no defines at all the repeat directive is dropped; the line break after its bracket
  // stays.
  const auto got = sm.processIncludes("x#include <rep> [N]\ny", nullptr);
  ASSERT_TRUE(got.ok()) << got.error().message;
  EXPECT_EQ(*got, "x\ny");
}

TEST_F(Includes, ReportsErrors) {
  gls::ShaderDefines defines;
  // Each value fails parseDecimal: spaces, trailing letters, a bare or doubled sign, empty text,
  // or a number beyond the int64 range.
  for (const char* value : {"x", " 3", "3 ", "3x", "", "+", "-", "+-3", "99999999999999999999"}) {
    defines["BAD"] = value;
    SCOPED_TRACE(std::string("[") + value + "]");
    const auto got = sm.processIncludes("#include <rep> [BAD]\n", &defines);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().message, std::string("Include:[rep] invalid repeat count:") + value);
  }

  struct Case {
    const char* text;
    const char* error;
  };
  // The empty chunk fails like an unknown one, and in the fourth case the good nested include
  // expands before the bad one stops the whole text.
  const Case cases[] = {
      {"#include <nope>\n", "Include:[nope] not found"},
      {"#include <empty>\n", "Include:[empty] not found"},
      // The name runs to the line's last ">".
      {"#include <a> <b>\n", "Include:[a> <b] not found"},
      {"ok\n#include <nested>\n#include <nope>\n", "Include:[nope] not found"},
      {"#include <self>\n", "Include:[self] includes itself"},
      {"#include <ping>\n", "Include:[ping] includes itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = sm.processIncludes(c.text, &defines);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().message, c.error);
  }
}

// Chunk k of a chain includes chunk k+1; the last one is plain text.
void addChain(Shaman& sm, std::size_t length) {
  for (std::size_t k = 0; k < length; ++k) {
    // For length 3, c0 and c1 hold "#include <c1>\n" and "#include <c2>\n", and c2 holds "end\n".
    const std::string next = k + 1 < length ? util::Sprintf("#include <c%zu>\n", k + 1) : "end\n";
    sm.AddChunk(util::Sprintf("c%zu", k), next);
  }
}

TEST_F(Includes, LimitsTheNestingDepth) {
  // When c31 is checked only c0 to c30 are open, 31 names, under the limit.
  addChain(sm, Shaman::kMaxIncludeDepth);
  const auto deepest = sm.processIncludes("#include <c0>\n", nullptr);
  ASSERT_TRUE(deepest.ok()) << deepest.error().message;
  // Each level prefixes one line break and consumes its directive's own, leaving 32 line breaks
  // before end.
  EXPECT_EQ(*deepest, std::string(Shaman::kMaxIncludeDepth, '\n') + "end\n");

  // Rewrites c31 to include a new c32, whose check sees 32 open names and fails.
  addChain(sm, Shaman::kMaxIncludeDepth + 1);
  const auto tooDeep = sm.processIncludes("#include <c0>\n", nullptr);
  ASSERT_FALSE(tooDeep.ok());
  EXPECT_EQ(tooDeep.error().message, "Include:[c32] nested too deeply");
}

TEST_F(Includes, ExpandsAtMostAHundredDirectivesPerText) {
  gls::ShaderDefines defines;
  std::string text;
  // There are 101 directives, each with its own define, so no two share text and one replaceAll
  // cannot take several.
  for (int k = 0; k <= 100; ++k) {
    defines.emplace(util::Sprintf("D%d", k), "1");
    text += util::Sprintf("#include <rep> [D%d]\n", k);
  }
  const auto got = sm.processIncludes(text, &defines);
  ASSERT_TRUE(got.ok()) << got.error().message;
  std::string want;
  // Each of the first hundred becomes "\nr0;" followed by its own line break, since no white space
  // after the bracket is matched.
  for (int k = 0; k < 100; ++k) want += "\nr0;\n";
  EXPECT_EQ(*got, want + "#include <rep> [D100]\n");
}

TEST(Preprocess, HeadsTheSourceWithVersionAndDefines) {
  Shaman sm;
  sm.AddChunk("a", "A\n");
  const auto bare = sm.preprocess("#include <a>\nbody", nullptr);
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(*bare, "\nA\nbody");

  gls::ShaderDefines defines;
  defines["ZED"] = "z";
  defines["MAT_TEXTURES"] = "2";
  // An empty value still gets its line, with a space before the missing value.
  defines["BLINN"] = "";
  defines["AMB_LIGHTS"] = "1";
  defines["SPOT_LIGHTS"] = "0";
  const auto headed = sm.preprocess("#include <a>\nbody", &defines);
  ASSERT_TRUE(headed.ok());
  EXPECT_EQ(*headed,
            "#version 330 core\n"
            "#define AMB_LIGHTS 1\n"
            "#define SPOT_LIGHTS 0\n"
            "#define MAT_TEXTURES 2\n"
            "#define BLINN \n"
            "#define ZED z\n"
            "\nA\nbody");

  // An empty but present set still gets the version line.
  const gls::ShaderDefines none;
  const auto empty = sm.preprocess("body", &none);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, "#version 330 core\nbody");
}

// All five counts are nonzero and distinct, so zeroing any one in a case makes it differ.
ShaderSpecs specs(const char* name) {
  ShaderSpecs s;
  s.Name = name;
  s.AmbientLightsMax = 1;
  s.DirLightsMax = 2;
  s.PointLightsMax = 3;
  s.SpotLightsMax = 4;
  s.MatTexturesMax = 5;
  return s;
}

gls::ShaderDefines define(const char* name, const char* value) {
  gls::ShaderDefines d;
  d.emplace(name, value);
  return d;
}

TEST(ShaderSpecs, Equals) {
  struct Case {
    const char* what;
    void (*receiver)(ShaderSpecs&);
    void (*other)(ShaderSpecs&);
    bool want;
  };
  // Each case edits a copy of the same base specs, with receiver as the program's specs and other
  // as the request. A unique receiver therefore gains nothing, while a unique request skips
  // everything but the name.
  const Case cases[] = {
      {"same", [](ShaderSpecs&) {}, [](ShaderSpecs&) {}, true},
      {"name", [](ShaderSpecs&) {}, [](ShaderSpecs& s) { s.Name = "other"; }, false},
      {"unique request", [](ShaderSpecs&) {}, [](ShaderSpecs& s) { s.ShaderUnique = true, s.DirLightsMax = 9; }, true},
      {"unique request, other name", [](ShaderSpecs&) {},
       [](ShaderSpecs& s) { s.ShaderUnique = true, s.Name = "other"; }, false},
      {"unique receiver", [](ShaderSpecs& s) { s.ShaderUnique = true; }, [](ShaderSpecs& s) { s.DirLightsMax = 9; },
       false},
      {"ambient", [](ShaderSpecs&) {}, [](ShaderSpecs& s) { s.AmbientLightsMax = 0; }, false},
      {"directional", [](ShaderSpecs&) {}, [](ShaderSpecs& s) { s.DirLightsMax = 0; }, false},
      {"point", [](ShaderSpecs&) {}, [](ShaderSpecs& s) { s.PointLightsMax = 0; }, false},
      {"spot", [](ShaderSpecs&) {}, [](ShaderSpecs& s) { s.SpotLightsMax = 0; }, false},
      {"textures", [](ShaderSpecs&) {}, [](ShaderSpecs& s) { s.MatTexturesMax = 0; }, false},
      {"version and light bits", [](ShaderSpecs&) {},
       [](ShaderSpecs& s) { s.Version = std::string("x"), s.UseLights = 15; }, true},
      {"absent, empty", [](ShaderSpecs&) {}, [](ShaderSpecs& s) { s.Defines.emplace(); }, true},
      {"empty, absent", [](ShaderSpecs& s) { s.Defines.emplace(); }, [](ShaderSpecs&) {}, true},
      {"same defines", [](ShaderSpecs& s) { s.Defines = define("X", "1"); },
       [](ShaderSpecs& s) { s.Defines = define("X", "1"); }, true},
      {"define value", [](ShaderSpecs& s) { s.Defines = define("X", "1"); },
       [](ShaderSpecs& s) { s.Defines = define("X", "2"); }, false},
      {"define name", [](ShaderSpecs& s) { s.Defines = define("X", "1"); },
       [](ShaderSpecs& s) { s.Defines = define("Y", "1"); }, false},
      {"absent, one define", [](ShaderSpecs&) {}, [](ShaderSpecs& s) { s.Defines = define("X", "1"); }, false},
      {"one define, absent", [](ShaderSpecs& s) { s.Defines = define("X", "1"); }, [](ShaderSpecs&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShaderSpecs receiver = specs("standard");
    ShaderSpecs other = specs("standard");
    c.receiver(receiver);
    c.other(other);
    EXPECT_EQ(receiver.equals(other), c.want);
  }
}

// Failures found before any GL call.
TEST(GenProgram, ReportsWhatIsMissing) {
  // There is no Init, so every case fails before GenProgram touches the GL state.
  Shaman sm;
  sm.AddShader("vs", "void main() {}\n");
  sm.AddShader("bad_include", "#include <nope>\n");
  // AddProgram is unchecked, so the missing stage names only show at generation.
  sm.AddProgram("no_vertex", "vx", "vs");
  sm.AddProgram("no_fragment", "vs", "fx");
  sm.AddProgram("broken_include", "vs", "bad_include");
  struct Case {
    const char* program;
    const char* error;
  };
  const Case cases[] = {
      {"nope", "Program:nope not found"},
      {"no_vertex", "Vertex shader:vx not found"},
      {"no_fragment", "Fragment shader:fx not found"},
      {"broken_include", "Include:[nope] not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const auto program = sm.GenProgram(specs(c.program));
    ASSERT_FALSE(program.ok());
    EXPECT_EQ(program.error().message, c.error);

    // A failed selection records nothing, so the next request tries again.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const auto changed = sm.SetProgram(specs(c.program));
      ASSERT_FALSE(changed.ok());
      EXPECT_EQ(changed.error().message, c.error);
    }
    EXPECT_TRUE(sm.Generated().empty());
  }
}

TEST(AddDefaultShaders, CopiesWhatTheLibraryHoldsThen) {
  // Added to the shared library before the manager copies it, so the vertex stage is found and
  // only the unregistered fragment fails.
  shaders::AddShader("added_later", "void main() {}\n");
  Shaman sm;
  ASSERT_TRUE(sm.AddDefaultShaders().ok());
  sm.AddProgram("probe", "added_later", "absent");
  const auto program = sm.GenProgram(specs("probe"));
  ASSERT_FALSE(program.ok());
  EXPECT_EQ(program.error().message, "Fragment shader:absent not found");
}

}  // namespace
