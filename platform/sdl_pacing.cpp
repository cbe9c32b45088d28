// Frame pacing: at most 70 frames per second (see sdl_pacing.h).
#include "platform/sdl_pacing.h"

#include <thread>

FramePacer::Clock::duration FramePacer::WaitAfterPresent(Clock::time_point now) {
  Clock::time_point due = frameEnd_ + MinimumFrame;
  if (started_ && now < due) {
    frameEnd_ = due;
    return due - now;
  }
  // Late or first: start counting from now, so one slow frame does not let
  // the next ones run fast to catch up.
  started_ = true;
  frameEnd_ = now;
  return Clock::duration::zero();
}

void PaceFrame(FramePacer& pacer) {
  FramePacer::Clock::duration wait = pacer.WaitAfterPresent(FramePacer::Clock::now());
  if (wait > FramePacer::Clock::duration::zero()) std::this_thread::sleep_for(wait);
}
