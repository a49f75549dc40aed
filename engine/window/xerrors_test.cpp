// Which X errors the display watch reads as the window destroyed by another
// program: no display needed, the errors are made up.
#include "window/xerrors.h"

#include <gtest/gtest.h>

// Last: its macros would clash with the test framework's names.
#include <X11/X.h>

namespace {

using window::XResource;

constexpr XResource kWindow = 0x400001;
constexpr XResource kDrawable = 0x400007;  // the window's GLX drawable
constexpr int kGlxFirstError = 158;  // as a server may number GLX's errors

TEST(WindowErrors, MatchTheWindowsIdsUnderCoreAndGlxCodes) {
  const struct {
    const char* what;
    int code;
    XResource resource;
    bool gone;
  } cases[] = {
      {"BadWindow for the window", BadWindow, kWindow, true},
      {"BadDrawable for the window", BadDrawable, kWindow, true},
      {"BadDrawable for the GLX drawable", BadDrawable, kDrawable, true},
      {"GLXBadDrawable for the GLX drawable", kGlxFirstError + window::kGlxBadDrawable, kDrawable, true},
      {"GLXBadWindow for the GLX drawable", kGlxFirstError + window::kGlxBadWindow, kDrawable, true},
      {"GLXBadDrawable for the window", kGlxFirstError + window::kGlxBadDrawable, kWindow, true},
      {"GLXBadContext for the window", kGlxFirstError, kWindow, false},
      {"GLX's number, not counted from its first error", window::kGlxBadDrawable, kWindow, false},
      {"BadMatch for the window", BadMatch, kWindow, false},
      {"BadWindow for another window", BadWindow, 0x400002, false},
      {"GLXBadDrawable for another drawable", kGlxFirstError + window::kGlxBadDrawable, 0x400008, false},
      {"BadWindow for no resource", BadWindow, None, false},
  };
  window::WindowErrors errors;
  errors.Watch(kWindow, kDrawable, kGlxFirstError);
  for (const auto& c : cases) EXPECT_EQ(errors.NameTheWindow(c.code, c.resource), c.gone) << c.what;
}

// Its owner destroys the window: a late error for it is an error like any other.
TEST(WindowErrors, MatchNothingOnceStopped) {
  window::WindowErrors errors;
  errors.Watch(kWindow, kDrawable, kGlxFirstError);
  errors.Stop();
  const int codes[] = {BadWindow, BadDrawable, kGlxFirstError + window::kGlxBadDrawable,
                       kGlxFirstError + window::kGlxBadWindow};
  for (const int code : codes) {
    for (const XResource resource : {kWindow, kDrawable}) {
      EXPECT_FALSE(errors.NameTheWindow(code, resource)) << "code " << code << " for " << resource;
    }
  }
}

// Without the extension, GLX's offsets are core codes of other errors.
TEST(WindowErrors, GlxCodesNeedTheExtension) {
  window::WindowErrors errors;
  errors.Watch(kWindow, kDrawable, 0);
  EXPECT_TRUE(errors.NameTheWindow(BadWindow, kWindow));
  EXPECT_FALSE(errors.NameTheWindow(BadValue, kWindow));
  EXPECT_FALSE(errors.NameTheWindow(BadColor, kWindow));
}

}  // namespace
