// The loader against a GL library of the test's own (glloader_fake_library.cpp):
// unlike the system's, whose context lookup answers every name, it finds
// only what the library exports.
#include <gtest/gtest.h>

#include <cstdio>

#include "gls/glapi.h"
#include "testsupport/child.h"

namespace {

// In a child: the table and the library opened are the whole process's.
TEST(GlLoader, TakesTheLibrarysExportsWhenThereIsNoContextLookup) {
  const auto r = testsupport::RunInChild([] {
    if (gls::glapiLoadLibrary(FAKE_GL_LIBRARY) != 0) std::printf("not loaded");
    for (int slot = 0; slot < gls::kGlapiEntryPoints; ++slot) {
      if (gls::glapiLoaded(slot)) std::printf("%s;", gls::glapiName(slot));
    }
  });
  EXPECT_TRUE(r.exited && r.exitCode == 0) << "signal " << r.signal;
  EXPECT_EQ(r.output, "glFinish;");  // its one export, and every other slot empty
}

}  // namespace
