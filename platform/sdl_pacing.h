// Frame pacing for the window. The viewer's speeds are per frame, so frames
// must not come faster than the VGA display's 70 per second: where
// vsync does not hold the present back, the window sleeps the remainder.
#pragma once

#include <chrono>

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration MinimumFrame =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 70));

  // Called when a present has returned at `now`; gives how long to sleep
  // before the frame counts as done. The first frame never waits.
  Clock::duration WaitAfterPresent(Clock::time_point now);

 private:
  bool started_ = false;
  Clock::time_point frameEnd_;  // when the previous frame was done
};

// Sleeps as the pacer says, for a present that has just returned.
void PaceFrame(FramePacer& pacer);
