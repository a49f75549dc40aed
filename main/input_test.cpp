// What reaches the demo from outside its timeline: Escape, the window's size,
// the exit, and timelines of its options: one with a scene it does not know,
// others that lack scenes it knows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "demo_testing.h"
#include "gls/glapi_gen.h"
#include "gls/gls.h"
#include "gui/manager.h"

namespace demo {
namespace {

// Each test plays a demo of its own from its start.
class DemoInput : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(run_.ok()); }
  void TearDown() override { ClearExit(); }

  // A frame a little later than the last.
  void NextFrame() { run_.FrameAt(++frames_ * 4 * DrivenDemo::kGrid); }

  DrivenDemo run_;
  int frames_ = 0;
};

struct KeyPress {
  const char* event;
  window::Key key;
};

TEST_F(DemoInput, EscapeEndsTheRunOnItsPressAndWhileHeld) {
  const struct {
    const char* what;
    std::vector<KeyPress> events;  // dispatched between two frames
    bool exitOnEvents;
    bool exitOnFrame;  // with the close flag cleared after the events
  } cases[] = {
      {"nothing", {}, false, false},
      {"held", {{window::OnKeyDown, 256}}, true, true},
      {"tapped within a frame", {{window::OnKeyDown, 256}, {window::OnKeyUp, 256}}, true, false},
      {"another key", {{window::OnKeyDown, 65}}, false, false},
      {"a repeat", {{window::OnKeyRepeat, 256}}, false, false},
      {"a release", {{window::OnKeyUp, 256}}, false, false},
  };
  app::Application& a = TestApp();
  for (const auto& c : cases) {
    NextFrame();
    ASSERT_FALSE(ExitRequested()) << c.what;
    for (const KeyPress& k : c.events) {
      window::KeyEvent ev{k.key, 0};
      a.Dispatch(k.event, &ev);
    }
    EXPECT_EQ(ExitRequested(), c.exitOnEvents) << c.what;
    ClearExit();
    NextFrame();
    EXPECT_EQ(ExitRequested(), c.exitOnFrame) << c.what;
    for (window::Key k : {256, 65}) {
      window::KeyEvent up{k, 0};
      a.Dispatch(window::OnKeyUp, &up);
    }
    ClearExit();
  }
}

TEST_F(DemoInput, AResizeSizesTheFinalPassButNotTheTarget) {
  const DemoPeer p = run_.peer();
  const auto initial = TestApp().GetSize();
  EXPECT_EQ(p.renderSize(), initial);
  for (const auto& size : {std::pair{400, 240}, initial}) {
    GLFWwindow* w = glfwGetCurrentContext();
    glfwSetWindowSize(w, size.first, size.second);
    for (int i = 0; i < 200 && p.renderSize() != size; ++i) glfwWaitEventsTimeout(0.02);
    ASSERT_EQ(p.renderSize(), size) << "the size handler saw the new size";
    NextFrame();
    GLint viewport[4] = {};
    gls::glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], size.first);
    EXPECT_EQ(viewport[3], size.second);
    EXPECT_EQ(p.post().Yres(), static_cast<float>(size.second));
    GLint target[2] = {};
    gls::GLS& gs = TestApp().Gls();
    gs.ActiveTexture(GL_TEXTURE0);
    gs.BindTexture(GL_TEXTURE_2D, p.post().ColorTexture());
    gls::glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &target[0]);
    gls::glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &target[1]);
    gs.BindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(target[0], 64) << "the off-screen target keeps its size";
    EXPECT_EQ(target[1], 36);
  }
}

TEST(DemoTimeline, AnUnknownSceneIsNamedAndEndsTheRun) {
  static const TimelineEntry timeline[] = {{0, 0.25f, ""}, {42, 0.25f, ""}, {19, 0.25f, ""}};
  Options options;
  options.timeline = timeline;
  DrivenDemo run(options);
  ASSERT_TRUE(run.ok());
  run.GoTo(42);
  const DemoPeer p = run.peer();
  const text::Canvas* intro = p.intro().canvas.get();
  testing::internal::CaptureStdout();
  run.FrameIn(0.125);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "I don't know this scene! (42)\n");
  EXPECT_TRUE(ExitRequested());
  EXPECT_EQ(p.nimbra().fScene, 42);
  EXPECT_EQ(p.nimbra().fSceneTime, 0.125f);
  EXPECT_EQ(p.post().Time(), static_cast<float>(run.SceneStart() + 0.125)) << "the frame is still drawn";
  EXPECT_EQ(p.intro().canvas.get(), intro) << "no scene's actions ran";
  ClearExit();
}

TEST(DemoTimeline, ScenesItLacksAddNoTimeToTheRocksAndTheWarp) {
  // The running times add up the durations of the scenes before, looked up
  // by scene: a scene the timeline lacks adds none. The entries past each
  // table's end carry a duration none of its scenes has, so that a read
  // past the end shows. Times are on the driver's grid, so the sums are exact.
  using Value = float (*)(const DemoPeer&);
  const Value rocks = [](const DemoPeer& p) { return p.rocks().fTime; };
  const Value warp = [](const DemoPeer& p) { return p.warp().fTime; };
  const struct {
    std::vector<TimelineEntry> entries;
    Scene scene;
    Value value;
    float before;  // what the scenes before add
  } cases[] = {
      {{{0, 0.25f, ""}, {13, 0.5f, ""}, {19, 0.25f, ""}}, 13, rocks, 0},
      {{{0, 0.25f, ""}, {12, 0.75f, ""}, {13, 0.5f, ""}, {19, 0.25f, ""}}, 13, rocks, 0.75f},
      {{{0, 0.25f, ""}, {13, 0.5f, ""}, {14, 0.5f, ""}, {19, 0.25f, ""}}, 14, rocks, 0.5f},
      {{{0, 0.25f, ""}, {17, 0.5f, ""}, {19, 0.25f, ""}}, 17, warp, 0},
      {{{0, 0.25f, ""}, {16, 0.75f, ""}, {18, 0.5f, ""}, {19, 0.25f, ""}}, 18, warp, 0.75f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scene " << c.scene << " of a timeline of " << c.entries.size());
    std::array<TimelineEntry, kTimeline.size()> storage;
    storage.fill({0, 1000, "past the end"});
    std::copy(c.entries.begin(), c.entries.end(), storage.begin());
    Options options;
    options.timeline = std::span(storage.data(), c.entries.size());
    DrivenDemo run(options);
    ASSERT_TRUE(run.ok());
    run.GoTo(c.scene);
    run.FrameIn(0.125);
    EXPECT_EQ(c.value(run.peer()), c.before + 0.125f);
    ClearExit();
  }
}

TEST(DemoLifetime, ADemoThatIsGoneHearsNoWindowEventNorTheExit) {
  app::Application& a = TestApp();
  const char* const events[] = {window::OnKeyDown, window::OnWindowSize, app::OnExit};
  // Dispatch answers how many subscribers an event has.
  const auto subscribers = [&a] {
    window::KeyEvent key{0, 0};
    window::SizeEvent size{0, 0};
    return std::array{a.Dispatch(window::OnKeyDown, &key), a.Dispatch(window::OnWindowSize, &size),
                      a.Dispatch(app::OnExit, {})};
  };
  gui::Manager();  // process-wide, it subscribes once, when first used
  const auto before = subscribers();
  std::shared_ptr<FakeMusic> music;
  {
    DrivenDemo run;
    ASSERT_TRUE(run.ok());
    music = run.music;
    const auto living = subscribers();
    for (size_t i = 0; i < std::size(events); ++i) EXPECT_EQ(living[i], before[i] + 1) << events[i];
    EXPECT_EQ(music->stops, 1) << "the exit stops the music before the audio device closes";
  }
  const auto after = subscribers();
  for (size_t i = 0; i < std::size(events); ++i) EXPECT_EQ(after[i], before[i]) << events[i];
  EXPECT_EQ(music->stops, 1) << "nothing stops the music of a demo that is gone";
  EXPECT_EQ(music->plays, 0);
}

}  // namespace
}  // namespace demo
