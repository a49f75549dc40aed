// Which X errors the display watch reads as the window destroyed by another
// program, while the window is made and once it is: no display needed, the
// errors are made up.
#include "window/xerrors.h"

#include <gtest/gtest.h>

#include <span>

// Last: its macros would clash with the test framework's names.
#include <X11/X.h>

namespace {

using window::XResource;

constexpr XResource kWindow = 0x400001;
constexpr XResource kDrawable = 0x400007;  // the window's GLX drawable
constexpr int kGlxFirstError = 158;  // as a server may number GLX's errors
// The connection's resources, as the server may give them: the window and
// its drawable are among them.
constexpr XResource kBase = 0x400000;
constexpr XResource kMask = 0x1fffff;

struct ErrorCase {
  const char* what;
  int code;
  XResource resource;
  bool gone;  // read as the window's loss
};

void ExpectRead(const window::WindowErrors& errors, std::span<const ErrorCase> cases) {
  for (const auto& c : cases) EXPECT_EQ(errors.NameTheWindow(c.code, c.resource), c.gone) << c.what;
}

TEST(WindowErrors, MatchTheWindowsIdsUnderCoreAndGlxCodes) {
  const ErrorCase cases[] = {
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
  ExpectRead(errors, cases);
}

// While the window is made its ids are not known yet: a missing window or
// drawable of the connection's own is it, or part of its making.
TEST(WindowErrors, MatchTheConnectionsOwnResourcesWhileTheWindowIsMade) {
  const ErrorCase cases[] = {
      {"BadWindow for the window", BadWindow, kWindow, true},
      {"BadDrawable for the GLX drawable", BadDrawable, kDrawable, true},
      {"BadWindow for the connection's last id", BadWindow, kBase | kMask, true},
      {"GLXBadWindow for the GLX drawable", kGlxFirstError + window::kGlxBadWindow, kDrawable, true},
      {"GLXBadDrawable for the window", kGlxFirstError + window::kGlxBadDrawable, kWindow, true},
      {"BadWindow for another client's window", BadWindow, 0x600001, false},
      {"BadWindow for the client below", BadWindow, kBase - 1, false},
      {"BadDrawable for the client above", BadDrawable, kBase + kMask + 1, false},
      {"BadMatch for the window", BadMatch, kWindow, false},
      {"GLXBadContext for the window", kGlxFirstError, kWindow, false},
      {"BadWindow for no resource", BadWindow, None, false},
  };
  window::WindowErrors errors;
  errors.Making(kBase, kMask, kGlxFirstError);
  ExpectRead(errors, cases);
}

// Once made, only the window's own ids are the window.
TEST(WindowErrors, MatchOnlyTheWindowsIdsOnceItIsMade) {
  const ErrorCase cases[] = {
      {"BadWindow for the window", BadWindow, kWindow, true},
      {"BadDrawable for the GLX drawable", BadDrawable, kDrawable, true},
      {"BadWindow for another window of the connection", BadWindow, kWindow + 1, false},
      {"BadDrawable for another drawable of the connection", BadDrawable, kBase | kMask, false},
  };
  window::WindowErrors errors;
  errors.Making(kBase, kMask, kGlxFirstError);
  errors.Watch(kWindow, kDrawable, kGlxFirstError);
  ExpectRead(errors, cases);
}

// Its owner destroys the window, or the window could not be made: a late
// error for it is an error like any other.
TEST(WindowErrors, MatchNothingOnceStopped) {
  const struct {
    const char* what;
    void (*before)(window::WindowErrors&);
  } ways[] = {
      {"stopped once made",
       [](window::WindowErrors& e) {
         e.Making(kBase, kMask, kGlxFirstError);
         e.Watch(kWindow, kDrawable, kGlxFirstError);
       }},
      {"stopped while made", [](window::WindowErrors& e) { e.Making(kBase, kMask, kGlxFirstError); }},
  };
  const int codes[] = {BadWindow, BadDrawable, kGlxFirstError + window::kGlxBadDrawable,
                       kGlxFirstError + window::kGlxBadWindow};
  for (const auto& way : ways) {
    window::WindowErrors errors;
    way.before(errors);
    errors.Stop();
    for (const int code : codes) {
      for (const XResource resource : {kWindow, kDrawable, kBase | kMask}) {
        EXPECT_FALSE(errors.NameTheWindow(code, resource)) << way.what << ": code " << code << " for " << resource;
      }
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
