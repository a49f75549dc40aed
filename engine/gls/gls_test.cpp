/*
 * Checks that New reports a failing loader as an error rather than proceeding.
 */
#include "gls/gls.h"

#include <gtest/gtest.h>

namespace {

TEST(GLS, NewReportsALoaderFailureWithoutTouchingGL) {
  auto gs = gls::GLS::New([] { return -1; });
  ASSERT_FALSE(gs.ok());
  EXPECT_EQ(gs.error().message, "Error loading OpenGL");
}

}  // namespace
