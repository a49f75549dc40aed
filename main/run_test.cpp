// The whole demo on the shared display, with a clock that jumps 2.5 s per
// frame and a small off-screen target: it must build its scene, play every
// scene and end cleanly after the last.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/child.h"

namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(DemoRun, PlaysToTheEndAndExitsCleanly) {
  const auto r = testsupport::RunCommand(DEMO_PROBE " 2.5");
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output.rfind(".:: Orvalis ::.\nby KESTRAVO\n", 0), 0u) << r.output;
  EXPECT_EQ(Count(r.output, "Only Nimbra Remains\n"), 1u) << r.output;
  EXPECT_EQ(Count(r.output, "I don't know this scene!"), 0u) << r.output;
}

}  // namespace
