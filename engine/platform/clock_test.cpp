// The monotonic clock that frame times, animations and the music player's
// polling read: on every system it must resolve far finer than a frame
// (Windows' tick count would step by 15.6 ms).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

TEST(MonotonicClock, StepsByLessThanATenthOfAMillisecond) {
  using Clock = std::chrono::steady_clock;
  // The smallest of a few steps: one can be lengthened by the scheduler.
  auto smallest = Clock::duration::max();
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    auto next = Clock::now();
    while (next == start) next = Clock::now();
    smallest = std::min(smallest, next - start);
  }
  EXPECT_LT(smallest, std::chrono::microseconds(100));
}

}  // namespace
