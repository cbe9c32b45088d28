/*
 * Holds the flag and totals that stage scopes share, and measures the tick rate that turns those
 * totals into seconds.
 */
#include "common/stage_clock.h"

#include <chrono>
#include <thread>

bool stage_detail::enabled = false;
StageTimes stage_detail::times;

void EnableStageTiming(bool on) { stage_detail::enabled = on; }

StageTimes& CurrentStageTimes() { return stage_detail::times; }

double StageClockTicksPerSecond() {
  // Only the first call sleeps; 150 million ticks over 0.05 s would give 3e9.
  static const double rate = [] {
    auto wall0 = std::chrono::steady_clock::now();
    uint64_t tick0 = StageClockNow();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    uint64_t tick1 = StageClockNow();
    auto wall1 = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(wall1 - wall0).count();
    return static_cast<double>(tick1 - tick0) / seconds;
  }();
  return rate;
}
