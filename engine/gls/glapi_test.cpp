// The checked entry points against a fake GL: no display needed.
#include "gls/glapi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <set>
#include <string>
#include <type_traits>

#include "gls/glloader.h"
#include "testsupport/child.h"

namespace {

// Stands in for GL's error state: each FakeGetError call takes one code from the front, so a test
// queues the codes the check after a call should see.
std::deque<GLenum> pendingErrors;
// Counts calls that reach FakeEnable, so a test can tell that a wrapper called GL exactly once.
int enableCalls = 0;

GLenum APIENTRY FakeGetError() {
  // An empty queue answers 0, which glapiCheck takes as no error, so calls pass unless a test
  // queued a code.
  if (pendingErrors.empty()) return 0;
  const GLenum e = pendingErrors.front();
  pendingErrors.pop_front();
  return e;
}
void APIENTRY FakeEnable(GLenum) { ++enableCalls; }
// Fixed, recognisable results (42 here, -1 below) let a test see that a wrapper hands GL's value
// back unchanged.
GLuint APIENTRY FakeCreateProgram() { return 42; }
GLint APIENTRY FakeGetUniformLocation(GLuint, const GLchar*) { return -1; }

// The lookup handed to glapiLoadWith: only these four names resolve, and every other name gets
// null, so those slots stay empty and calling them ends in glapiMissing.
void* FakeGetProc(const char* name) {
  const struct {
    const char* name;
    void* proc;
  } procs[] = {
      {"glGetError", reinterpret_cast<void*>(FakeGetError)},
      {"glEnable", reinterpret_cast<void*>(FakeEnable)},
      {"glCreateProgram", reinterpret_cast<void*>(FakeCreateProgram)},
      {"glGetUniformLocation", reinterpret_cast<void*>(FakeGetUniformLocation)},
  };
  for (const auto& p : procs) {
    // Linear search by exact name; a name not in the list falls through to null.
    if (std::strcmp(p.name, name) == 0) return p.proc;
  }
  return nullptr;
}

class Glapi : public ::testing::Test {
 protected:
  // Each test starts from a freshly loaded table with checking on and an empty error queue,
  // because the table, the check switch and the queue are process-wide and earlier tests change
  // them.
  void SetUp() override {
    gls::glapiLoadWith(FakeGetProc);
    gls::glapiSetErrorCheck(1);
    pendingErrors.clear();
    enableCalls = 0;
  }
};

TEST_F(Glapi, TableHoldsTheCoreEntryPointsInVersionOrder) {
  // Anchors sit at the first and last slots of version blocks: 1.0 holds slots 0 to 47, 1.1 starts
  // at 48, 1.3 at 66, 2.0 at 103, 2.1 at 196, 3.0 at 202, 3.1 at 286, 3.3 at 317, and 344 is the
  // last of the 345.
  ASSERT_EQ(gls::kGlapiEntryPoints, 345);
  const struct {
    int slot;
    const char* name;
  } anchors[] = {{0, "glCullFace"},          {47, "glViewport"},          {48, "glDrawArrays"},
                 {66, "glActiveTexture"},    {103, "glBlendEquationSeparate"}, {196, "glUniformMatrix2x3fv"},
                 {202, "glColorMaski"},      {286, "glDrawArraysInstanced"},  {317, "glBindFragDataLocationIndexed"},
                 {344, "glVertexAttribP4uiv"}};
  // Only spot checks; EveryCoreEntryPointInOrder compares every slot.
  for (const auto& a : anchors) EXPECT_STREQ(gls::glapiName(a.slot), a.name);
}

// Every slot in order, each wrapper taken by its address so that its name
// and result type are checked as well.
template <typename R, typename... Args>
constexpr bool ReturnsValue(R (*)(Args...)) {
  // R is deduced from the wrapper's pointer type, so the result is true for any non-void return,
  // whatever the type.
  return !std::is_void_v<R>;
}

struct EntryPoint {
  const char* name;
  bool returnsValue;
};

// The name string comes from the same token as the wrapper's address, so the listed name and the
// wrapper checked can never differ.
#define E(name) EntryPoint{#name, ReturnsValue(&gls::name)}
// Block sizes in the comments add up to 48+14+4+9+9+19+93+6+84+12+19+28 = 345, the count asserted
// against the table.
const EntryPoint kCoreEntryPoints[] = {
    // OpenGL 1.0: 48
    E(glCullFace), E(glFrontFace), E(glHint), E(glLineWidth), E(glPointSize), E(glPolygonMode), E(glScissor),
    E(glTexParameterf), E(glTexParameterfv), E(glTexParameteri), E(glTexParameteriv), E(glTexImage1D),
    E(glTexImage2D), E(glDrawBuffer), E(glClear), E(glClearColor), E(glClearStencil), E(glClearDepth),
    E(glStencilMask), E(glColorMask), E(glDepthMask), E(glDisable), E(glEnable), E(glFinish), E(glFlush),
    E(glBlendFunc), E(glLogicOp), E(glStencilFunc), E(glStencilOp), E(glDepthFunc), E(glPixelStoref),
    E(glPixelStorei), E(glReadBuffer), E(glReadPixels), E(glGetBooleanv), E(glGetDoublev), E(glGetError),
    E(glGetFloatv), E(glGetIntegerv), E(glGetString), E(glGetTexImage), E(glGetTexParameterfv),
    E(glGetTexParameteriv), E(glGetTexLevelParameterfv), E(glGetTexLevelParameteriv), E(glIsEnabled), E(glDepthRange),
    E(glViewport),
    // OpenGL 1.1: 14
    E(glDrawArrays), E(glDrawElements), E(glGetPointerv), E(glPolygonOffset), E(glCopyTexImage1D),
    E(glCopyTexImage2D), E(glCopyTexSubImage1D), E(glCopyTexSubImage2D), E(glTexSubImage1D), E(glTexSubImage2D),
    E(glBindTexture), E(glDeleteTextures), E(glGenTextures), E(glIsTexture),
    // OpenGL 1.2: 4
    E(glDrawRangeElements), E(glTexImage3D), E(glTexSubImage3D), E(glCopyTexSubImage3D),
    // OpenGL 1.3: 9
    E(glActiveTexture), E(glSampleCoverage), E(glCompressedTexImage3D), E(glCompressedTexImage2D),
    E(glCompressedTexImage1D), E(glCompressedTexSubImage3D), E(glCompressedTexSubImage2D),
    E(glCompressedTexSubImage1D), E(glGetCompressedTexImage),
    // OpenGL 1.4: 9
    E(glBlendFuncSeparate), E(glMultiDrawArrays), E(glMultiDrawElements), E(glPointParameterf), E(glPointParameterfv),
    E(glPointParameteri), E(glPointParameteriv), E(glBlendColor), E(glBlendEquation),
    // OpenGL 1.5: 19
    E(glGenQueries), E(glDeleteQueries), E(glIsQuery), E(glBeginQuery), E(glEndQuery), E(glGetQueryiv),
    E(glGetQueryObjectiv), E(glGetQueryObjectuiv), E(glBindBuffer), E(glDeleteBuffers), E(glGenBuffers),
    E(glIsBuffer), E(glBufferData), E(glBufferSubData), E(glGetBufferSubData), E(glMapBuffer), E(glUnmapBuffer),
    E(glGetBufferParameteriv), E(glGetBufferPointerv),
    // OpenGL 2.0: 93
    E(glBlendEquationSeparate), E(glDrawBuffers), E(glStencilOpSeparate), E(glStencilFuncSeparate),
    E(glStencilMaskSeparate), E(glAttachShader), E(glBindAttribLocation), E(glCompileShader), E(glCreateProgram),
    E(glCreateShader), E(glDeleteProgram), E(glDeleteShader), E(glDetachShader), E(glDisableVertexAttribArray),
    E(glEnableVertexAttribArray), E(glGetActiveAttrib), E(glGetActiveUniform), E(glGetAttachedShaders),
    E(glGetAttribLocation), E(glGetProgramiv), E(glGetProgramInfoLog), E(glGetShaderiv), E(glGetShaderInfoLog),
    E(glGetShaderSource), E(glGetUniformLocation), E(glGetUniformfv), E(glGetUniformiv), E(glGetVertexAttribdv),
    E(glGetVertexAttribfv), E(glGetVertexAttribiv), E(glGetVertexAttribPointerv), E(glIsProgram), E(glIsShader),
    E(glLinkProgram), E(glShaderSource), E(glUseProgram), E(glUniform1f), E(glUniform2f), E(glUniform3f),
    E(glUniform4f), E(glUniform1i), E(glUniform2i), E(glUniform3i), E(glUniform4i), E(glUniform1fv), E(glUniform2fv),
    E(glUniform3fv), E(glUniform4fv), E(glUniform1iv), E(glUniform2iv), E(glUniform3iv), E(glUniform4iv),
    E(glUniformMatrix2fv), E(glUniformMatrix3fv), E(glUniformMatrix4fv), E(glValidateProgram), E(glVertexAttrib1d),
    E(glVertexAttrib1dv), E(glVertexAttrib1f), E(glVertexAttrib1fv), E(glVertexAttrib1s), E(glVertexAttrib1sv),
    E(glVertexAttrib2d), E(glVertexAttrib2dv), E(glVertexAttrib2f), E(glVertexAttrib2fv), E(glVertexAttrib2s),
    E(glVertexAttrib2sv), E(glVertexAttrib3d), E(glVertexAttrib3dv), E(glVertexAttrib3f), E(glVertexAttrib3fv),
    E(glVertexAttrib3s), E(glVertexAttrib3sv), E(glVertexAttrib4Nbv), E(glVertexAttrib4Niv), E(glVertexAttrib4Nsv),
    E(glVertexAttrib4Nub), E(glVertexAttrib4Nubv), E(glVertexAttrib4Nuiv), E(glVertexAttrib4Nusv),
    E(glVertexAttrib4bv), E(glVertexAttrib4d), E(glVertexAttrib4dv), E(glVertexAttrib4f), E(glVertexAttrib4fv),
    E(glVertexAttrib4iv), E(glVertexAttrib4s), E(glVertexAttrib4sv), E(glVertexAttrib4ubv), E(glVertexAttrib4uiv),
    E(glVertexAttrib4usv), E(glVertexAttribPointer),
    // OpenGL 2.1: 6
    E(glUniformMatrix2x3fv), E(glUniformMatrix3x2fv), E(glUniformMatrix2x4fv), E(glUniformMatrix4x2fv),
    E(glUniformMatrix3x4fv), E(glUniformMatrix4x3fv),
    // OpenGL 3.0: 84
    E(glColorMaski), E(glGetBooleani_v), E(glGetIntegeri_v), E(glEnablei), E(glDisablei), E(glIsEnabledi),
    E(glBeginTransformFeedback), E(glEndTransformFeedback), E(glBindBufferRange), E(glBindBufferBase),
    E(glTransformFeedbackVaryings), E(glGetTransformFeedbackVarying), E(glClampColor), E(glBeginConditionalRender),
    E(glEndConditionalRender), E(glVertexAttribIPointer), E(glGetVertexAttribIiv), E(glGetVertexAttribIuiv),
    E(glVertexAttribI1i), E(glVertexAttribI2i), E(glVertexAttribI3i), E(glVertexAttribI4i), E(glVertexAttribI1ui),
    E(glVertexAttribI2ui), E(glVertexAttribI3ui), E(glVertexAttribI4ui), E(glVertexAttribI1iv), E(glVertexAttribI2iv),
    E(glVertexAttribI3iv), E(glVertexAttribI4iv), E(glVertexAttribI1uiv), E(glVertexAttribI2uiv),
    E(glVertexAttribI3uiv), E(glVertexAttribI4uiv), E(glVertexAttribI4bv), E(glVertexAttribI4sv),
    E(glVertexAttribI4ubv), E(glVertexAttribI4usv), E(glGetUniformuiv), E(glBindFragDataLocation),
    E(glGetFragDataLocation), E(glUniform1ui), E(glUniform2ui), E(glUniform3ui), E(glUniform4ui), E(glUniform1uiv),
    E(glUniform2uiv), E(glUniform3uiv), E(glUniform4uiv), E(glTexParameterIiv), E(glTexParameterIuiv),
    E(glGetTexParameterIiv), E(glGetTexParameterIuiv), E(glClearBufferiv), E(glClearBufferuiv), E(glClearBufferfv),
    E(glClearBufferfi), E(glGetStringi), E(glIsRenderbuffer), E(glBindRenderbuffer), E(glDeleteRenderbuffers),
    E(glGenRenderbuffers), E(glRenderbufferStorage), E(glGetRenderbufferParameteriv), E(glIsFramebuffer),
    E(glBindFramebuffer), E(glDeleteFramebuffers), E(glGenFramebuffers), E(glCheckFramebufferStatus),
    E(glFramebufferTexture1D), E(glFramebufferTexture2D), E(glFramebufferTexture3D), E(glFramebufferRenderbuffer),
    E(glGetFramebufferAttachmentParameteriv), E(glGenerateMipmap), E(glBlitFramebuffer),
    E(glRenderbufferStorageMultisample), E(glFramebufferTextureLayer), E(glMapBufferRange),
    E(glFlushMappedBufferRange), E(glBindVertexArray), E(glDeleteVertexArrays), E(glGenVertexArrays),
    E(glIsVertexArray),
    // OpenGL 3.1: 12
    E(glDrawArraysInstanced), E(glDrawElementsInstanced), E(glTexBuffer), E(glPrimitiveRestartIndex),
    E(glCopyBufferSubData), E(glGetUniformIndices), E(glGetActiveUniformsiv), E(glGetActiveUniformName),
    E(glGetUniformBlockIndex), E(glGetActiveUniformBlockiv), E(glGetActiveUniformBlockName), E(glUniformBlockBinding),
    // OpenGL 3.2: 19
    E(glDrawElementsBaseVertex), E(glDrawRangeElementsBaseVertex), E(glDrawElementsInstancedBaseVertex),
    E(glMultiDrawElementsBaseVertex), E(glProvokingVertex), E(glFenceSync), E(glIsSync), E(glDeleteSync),
    E(glClientWaitSync), E(glWaitSync), E(glGetInteger64v), E(glGetSynciv), E(glGetInteger64i_v),
    E(glGetBufferParameteri64v), E(glFramebufferTexture), E(glTexImage2DMultisample), E(glTexImage3DMultisample),
    E(glGetMultisamplefv), E(glSampleMaski),
    // OpenGL 3.3: 28
    E(glBindFragDataLocationIndexed), E(glGetFragDataIndex), E(glGenSamplers), E(glDeleteSamplers), E(glIsSampler),
    E(glBindSampler), E(glSamplerParameteri), E(glSamplerParameteriv), E(glSamplerParameterf),
    E(glSamplerParameterfv), E(glSamplerParameterIiv), E(glSamplerParameterIuiv), E(glGetSamplerParameteriv),
    E(glGetSamplerParameterIiv), E(glGetSamplerParameterfv), E(glGetSamplerParameterIuiv), E(glQueryCounter),
    E(glGetQueryObjecti64v), E(glGetQueryObjectui64v), E(glVertexAttribDivisor), E(glVertexAttribP1ui),
    E(glVertexAttribP1uiv), E(glVertexAttribP2ui), E(glVertexAttribP2uiv), E(glVertexAttribP3ui),
    E(glVertexAttribP3uiv), E(glVertexAttribP4ui), E(glVertexAttribP4uiv),
};
#undef E

TEST(GlapiTable, EveryCoreEntryPointInOrder) {
  // The only entry points whose wrappers return GL's result.
  const std::set<std::string> valueReturning = {
      "glGetError", "glGetString", "glIsEnabled", "glIsTexture", "glIsQuery", "glIsBuffer", "glMapBuffer",
      "glUnmapBuffer", "glCreateProgram", "glCreateShader", "glGetAttribLocation", "glGetUniformLocation",
      "glIsProgram", "glIsShader", "glIsEnabledi", "glGetFragDataLocation", "glGetStringi", "glIsRenderbuffer",
      "glIsFramebuffer", "glCheckFramebufferStatus", "glMapBufferRange", "glIsVertexArray", "glGetUniformBlockIndex",
      "glFenceSync", "glIsSync", "glClientWaitSync", "glGetFragDataIndex", "glIsSampler",
  };
  // These three asserts stop the loop before it can index past the end of kCoreEntryPoints or miss
  // slots.
  ASSERT_EQ(std::size(kCoreEntryPoints), 345u);
  ASSERT_EQ(valueReturning.size(), 28u);
  ASSERT_EQ(gls::kGlapiEntryPoints, 345);
  int returning = 0;
  for (int slot = 0; slot < gls::kGlapiEntryPoints; ++slot) {
    const EntryPoint& e = kCoreEntryPoints[slot];
    EXPECT_STREQ(gls::glapiName(slot), e.name) << "slot " << slot;
    // Each entry must return a value exactly when its name is in the set, which catches a wrapper
    // returning when it should not and the reverse.
    EXPECT_EQ(e.returnsValue, valueReturning.count(e.name) == 1) << e.name;
    returning += e.returnsValue;
  }
  // With the set asserted at 28 names, reaching 28 returning entries proves every name in the set
  // was found in the table and none was misspelt.
  EXPECT_EQ(returning, 28);
}

// Each case runs in a child process because a failed check ends the process through
// glapiFatalError.
TEST_F(Glapi, ErrorAfterACallPrintsItsTextAndExits) {
  const struct {
    GLenum code;
    const char* text;
  } cases[] = {
      {0x0500, "An unacceptable value is specified for an enumerated argument"},
      {0x0501, "A numeric argument is out of range"},
      {0x0502, "The specified operation is not allowed in the current state"},
      {0x0503, "An attempt has been made to perform an operation that would cause an internal stack to overflow"},
      {0x0504, "An attempt has been made to perform an operation that would cause an internal stack to underflow"},
      {0x0505, "There is not enough memory left to execute the command"},
      {0x0506, "The framebuffer object is not complete"},
      {0x0507, "Unexpected error"},
  };
  for (const auto& c : cases) {
    const auto r = testsupport::RunInChild([&] {
      // Printed without a newline: the expected output shows the error path starts a new line
      // before its message, and "not reached" never appearing shows the process ended right after
      // the failing call.
      std::printf("partial");
      // Queued after the print so only the check that follows glEnable reads it.
      pendingErrors.push_back(c.code);
      gls::glEnable(GL_BLEND);
      std::printf("not reached");
    });
    EXPECT_EQ(r.exitCode, 1);
    // The code appears in decimal, e.g. 0x0500 is printed as (1280).
    EXPECT_EQ(r.output, "partial\nGLAPI Error: " + std::string(c.text) + " (" + std::to_string(c.code) +
                            ") calling: glEnable\n");
  }
  // Checked in the parent, since the lookup of a text needs no exit.
  EXPECT_STREQ(gls::glapiErrorText(0), "No error");
}

TEST_F(Glapi, ValueReturningWrappersPassTheResultThrough) {
  // The fakes return 42 and -1, so equal results show the wrappers pass GL's answer through.
  EXPECT_EQ(gls::glCreateProgram(), 42u);
  EXPECT_EQ(gls::glGetUniformLocation(42, "missing"), -1);
  gls::glEnable(GL_BLEND);
  // One call counted shows the check after glEnable does not call it again.
  EXPECT_EQ(enableCalls, 1);
}

TEST_F(Glapi, GetErrorReturnsItsCodeAndChecksOnceMore) {
  // The queue holds one code: the wrapper returns it, and the check after it then reads an empty
  // queue, gets 0 and lets the process go on.
  pendingErrors = {0x0501};
  EXPECT_EQ(gls::glGetError(), 0x0501u);
  const auto r = testsupport::RunInChild([] {
    // With two codes queued, the wrapper returns 0x0501 and its own check reads 0x0502, which is
    // 1282 in decimal, so the child exits naming glGetError; run in a child because of that exit.
    pendingErrors = {0x0501, 0x0502};
    gls::glGetError();
  });
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("(1282) calling: glGetError"), std::string::npos) << r.output;
}

TEST_F(Glapi, CheckCanBeSwitchedOff) {
  // With checking off the check returns before calling glGetError, so the queued code stays
  // unread; SetUp turns checking on again for the next test.
  gls::glapiSetErrorCheck(0);
  pendingErrors = {0x0500};
  gls::glEnable(GL_BLEND);
  EXPECT_EQ(pendingErrors.size(), 1u);
}

TEST_F(Glapi, EmptySlotEndsTheProcessNamingTheFunction) {
  EXPECT_FALSE(gls::glapiLoaded(24));
  // glFinish has no fake, so its slot is empty and the call ends the process; nothing was printed
  // before, so the output begins with the error path's newline.
  const auto r = testsupport::RunInChild([] { gls::glFinish(); });
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.output, "\nGLAPI Error: function not loaded calling: glFinish\n");
}

// Some Windows drivers answer a name they lack with a small number: the
// lookup then falls back to the library's exports as for null.
TEST(GlapiLoad, ContextAnswersThatAreNoAddressAreNotFound) {
  // A real function's address, which must come back unchanged.
  const auto address = reinterpret_cast<void*>(&FakeEnable);
  const struct {
    intptr_t answer;
    void* found;
  } cases[] = {
      {0, nullptr},
      {1, nullptr},
      {2, nullptr},
      {3, nullptr},
      {-1, nullptr},
      {4, reinterpret_cast<void*>(4)},
      {reinterpret_cast<intptr_t>(address), address},
  };
  // 0, 1, 2, 3 and -1 all map to null, while 4 passes through, showing only those listed answers
  // are filtered, not every small number.
  for (const auto& c : cases) {
    EXPECT_EQ(gls::glloader::ContextAnswer(reinterpret_cast<void*>(c.answer)), c.found) << c.answer;
  }
}

TEST(GlapiLoad, MissingLibraryFillsNothing) {
  // In a child, because both loads replace the process-wide table.
  const auto r = testsupport::RunInChild([] {
    // Loading with a lookup that finds nothing first leaves every slot empty, so any slot filled
    // afterwards could only come from the library load.
    gls::glapiLoadWith([](const char*) -> void* { return nullptr; });
    const int result = gls::glapiLoadLibrary("liborvalis-no-such-gl.so.1");
    int filled = 0;
    // glapiLoaded gives a bool per slot; summing them counts filled slots, and the expected "-1 0"
    // means the load failed and filled none.
    for (int i = 0; i < gls::kGlapiEntryPoints; ++i) filled += gls::glapiLoaded(i);
    std::printf("%d %d", result, filled);
  });
  EXPECT_EQ(r.output, "-1 0");
}

}  // namespace
