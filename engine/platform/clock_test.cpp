// The monotonic clock that frame times, animations and the music player's
// polling read: the runtime's steady clock, as our code takes it. It must
// never be set back, and its ticks must be fine enough that a frame's step
// (nanoseconds) holds a reading's difference without loss, and far finer
// than a frame (Windows' tick count would step by 15.6 ms). How finely the
// system behind it really resolves is the runtime's to keep: not measured
// here, as timing a loaded machine would test the machine.
#include <gtest/gtest.h>

#include <chrono>
#include <ratio>
#include <type_traits>

namespace {

using Clock = std::chrono::steady_clock;

TEST(MonotonicClock, IsSteadyAndTicksAtLeastEveryMicrosecond) {
  static_assert(Clock::is_steady);
  static_assert(std::ratio_less_equal_v<Clock::period, std::micro>);
  // What the application hands the per-frame function.
  static_assert(std::is_convertible_v<Clock::duration, std::chrono::nanoseconds>);
  auto previous = Clock::now();
  for (int i = 0; i < 1000; ++i) {
    const auto now = Clock::now();
    ASSERT_GE(now, previous) << "reading " << i;
    previous = now;
  }
}

}  // namespace
