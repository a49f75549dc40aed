// The demo's picture at every moment of the frame benchmark, drawn at a
// reduced size, against reference frames drawn the same way by the build
// from before the heavy scenes' shaders were made cheaper (testdata/frames
// says which build made each): how the arithmetic is done may change, what
// it computes may not. And the moments as the demo's own timeline places them.
#include <gtest/gtest.h>

#include <iomanip>
#include <memory>

#include "app/app.h"
#include "demo_testing.h"
#include "frames.h"
#include "frames_testdata.h"
#include "image/decode.h"

namespace demo {
namespace {

// The references' size; the window's and the off-screen target's too.
constexpr int kWidth = 256, kHeight = 144;
// Rounding may move a channel by one step, no more.
constexpr int kTolerance = 1;

TEST(DemoFrames, EveryMomentMatchesItsReference) {
  app::Application& a = app::App(kWidth, kHeight, "Orvalis");
  ASSERT_EQ(a.GetSize(), std::make_pair(kWidth, kHeight));
  Options options;
  options.music = std::make_shared<FakeMusic>();
  auto player = MomentPlayer::New(a, options);
  ASSERT_TRUE(player.ok()) << player.error().message;
  for (size_t i = 0; i < kMoments.size(); ++i) {
    const Moment& m = kMoments[i];
    SCOPED_TRACE(testing::Message() << "moment " << i << " (scene " << m.scene << ", W " << std::fixed
                                   << std::setprecision(2) << m.sceneTime << ")");
    auto file = framestest::Store().ReadFile(MomentFile(i));
    ASSERT_TRUE(file.ok()) << file.error().message;
    auto reference = image::Decode(*file, MomentFile(i));
    ASSERT_TRUE(reference.ok()) << reference.error().message;
    ASSERT_EQ(reference->Width(), kWidth);
    ASSERT_EQ(reference->Height(), kHeight);
    player.value()->Enter(i);
    const Difference d = Compare(player.value()->Picture(), *reference, kTolerance);
    EXPECT_EQ(d.beyond, 0u) << "max difference " << d.most << "/255, " << d.beyond
                            << " pixels differ by more than " << kTolerance << "/255";
  }
}

TEST(DemoFrames, MomentsFollowTheDemosOwnTimeline) {
  app::Application& a = app::App(kWidth, kHeight, "Orvalis");
  // Scene 13 comes second, after a scene 0 much shorter than the built-in one.
  static const TimelineEntry timeline[] = {{0, 0.5f, ""}, {13, 2, ""}, {19, 0.25f, ""}};
  Options options;
  options.music = std::make_shared<FakeMusic>();
  options.timeline = timeline;
  auto player = MomentPlayer::New(a, options);
  ASSERT_TRUE(player.ok()) << player.error().message;
  const size_t i = 13;
  ASSERT_EQ(kMoments[i].scene, 13);
  player.value()->Enter(i);
  const DemoPeer p{player.value()->Played()};
  EXPECT_EQ(p.timeline().CurrentIndex(), 1);
  // One frame just after scene 0's half second ended it.
  EXPECT_NEAR(p.nimbra().fSceneTime, kMoments[i].sceneTime, 1e-5);
  EXPECT_NEAR(p.nimbra().fTime, 0.5 + kMoments[i].sceneTime, 0.01);
  ClearExit();
}

}  // namespace
}  // namespace demo
