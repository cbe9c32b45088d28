// The frame pacer's waits, on a made-up clock: frames come no faster than 70
// per second, and late frames are not made up for.
#include <gtest/gtest.h>

#include "platform/sdl_pacing.h"

namespace {
using Clock = FramePacer::Clock;
using std::chrono::microseconds;

TEST(FramePacer, WaitsOutTheRestOfASeventiethOfASecond) {
  const Clock::duration frame = FramePacer::MinimumFrame;
  EXPECT_EQ(std::chrono::duration_cast<microseconds>(frame).count(), 14285);
  struct Step {
    Clock::duration presentReturned;  // since the first
    Clock::duration wait;
  } steps[] = {
      {{}, {}},  // the first frame never waits
      {microseconds(4000), frame - microseconds(4000)},
      {frame + microseconds(100), frame - microseconds(100)},  // counted from the last frame's end
      {3 * frame, {}},                                         // late: no wait
      {3 * frame + microseconds(1), frame - microseconds(1)},  // counted from the late present
      {10 * frame, {}},
  };
  FramePacer pacer;
  const Clock::time_point start{};
  for (const Step& step : steps) {
    EXPECT_EQ(pacer.WaitAfterPresent(start + step.presentReturned), step.wait)
        << std::chrono::duration_cast<microseconds>(step.presentReturned).count() << " us";
  }
}
}  // namespace
