/*
 * Drives a KeyState through a real dispatcher: table cases send steps and check Pressed; other
 * tests count the handlers reached, check removal on destruction and abort on a wrong value.
 */
#include "window/keystate.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using window::KeyEvent;

struct Step {
  const char* event;
  window::Key key;
};

TEST(KeyState, FollowsDownAndUpEvents) {
  const struct {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::pair<window::Key, bool>> pressed;
  } cases[] = {
      {"nothing yet", {}, {{256, false}, {-1, false}, {999, false}}},
      {"escape down", {{"w.OnKeyDown", 256}}, {{256, true}, {257, false}}},
      {"escape down then up", {{"w.OnKeyDown", 256}, {"w.OnKeyUp", 256}}, {{256, false}}},
      {"repeat changes nothing", {{"w.OnKeyDown", 65}, {"w.OnKeyRepeat", 65}}, {{65, true}}},
      {"repeat alone changes nothing", {{"w.OnKeyRepeat", 66}}, {{66, false}}},
      {"code outside the table", {{"w.OnKeyDown", 170}}, {{170, true}, {171, false}}},
      {"up without down", {{"w.OnKeyUp", 300}}, {{300, false}}},
      {"other event names", {{"w.OnChar", 32}, {"w.OnMouseDown", 32}}, {{32, false}}},
      {"two keys", {{"w.OnKeyDown", 340}, {"w.OnKeyDown", 65}, {"w.OnKeyUp", 340}}, {{340, false}, {65, true}}},
  };
  // A fresh dispatcher and key state per case, so no case sees another's keys.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    core::Dispatcher win;
    window::KeyState ks(win);
    KeyEvent ev;
    for (const Step& s : c.steps) {
      // One record, overwritten each step and sent by pointer, as the window sends its events.
      ev.Key = s.key;
      win.Dispatch(s.event, &ev);
    }
    for (const auto& [key, want] : c.pressed) EXPECT_EQ(ks.Pressed(key), want) << key;
  }
}

// Dispatch returns the handlers reached: one each for up and down, none for repeat.
TEST(KeyState, SubscribesUpBeforeDownOnly) {
  core::Dispatcher win;
  auto ks = window::NewKeyState(win);
  KeyEvent ev{256, 0};
  EXPECT_EQ(win.Dispatch("w.OnKeyUp", &ev), 1);
  EXPECT_EQ(win.Dispatch("w.OnKeyDown", &ev), 1);
  EXPECT_EQ(win.Dispatch("w.OnKeyRepeat", &ev), 0);
  EXPECT_TRUE(ks->Pressed(256));
}

TEST(KeyState, UnsubscribesWhenGone) {
  core::Dispatcher win;
  { window::KeyState ks(win); }
  KeyEvent ev{256, 0};
  EXPECT_EQ(win.Dispatch("w.OnKeyDown", &ev), 0);  // and nothing touches the freed table
}

TEST(KeyStateDeathTest, AValueThatIsNotAKeyEventIsFatal) {
  core::Dispatcher win;
  window::KeyState ks(win);
  window::CharEvent ch{'a', 0};
  // A CharEvent pointer fails the cast to KeyEvent*, so it panics like an empty value.
  EXPECT_DEATH(win.Dispatch("w.OnKeyDown", &ch), "not a KeyEvent");
  EXPECT_DEATH(win.Dispatch("w.OnKeyUp", std::any()), "not a KeyEvent");
}

}  // namespace
