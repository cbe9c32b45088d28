// Optional timing of the frame's stages, for the benchmark tool. Off by
// default: a stage scope then costs one test of a flag. When on, each scope
// adds its duration in clock ticks to its stage; scopes may nest, and the
// times are inclusive (the walk includes the surfaces and spans it drives).
// Only the thread that runs the frame loop uses scopes; threads that fill
// bands count their own ticks, which are added here after each frame.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#else
#include <chrono>
#endif

enum class Stage : int {
  Visibility,  // leaf search, visible set and culling
  Walk,        // the tree walk with everything it drives
  Surfaces,    // lit surface building on cache misses
  Spans,       // scan conversion and span filling
  Present,
  Scan,        // the scan conversion part of Spans
  Bands,       // the walk's waits for the threads that fill bands of rows
};
inline constexpr int StageCount = 7;

struct StageTimes {
  uint64_t ticks[StageCount] = {};
};

namespace stage_detail {
extern bool enabled;
extern StageTimes times;
}  // namespace stage_detail

inline uint64_t StageClockNow() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

void EnableStageTiming(bool on);
StageTimes& CurrentStageTimes();

// Clock ticks per second, measured once against the system clock.
double StageClockTicksPerSecond();

class StageScope {
 public:
  explicit StageScope(Stage stage) : stage_(stage), start_(stage_detail::enabled ? StageClockNow() : 0) {}
  ~StageScope() {
    if (stage_detail::enabled) {
      stage_detail::times.ticks[static_cast<int>(stage_)] += StageClockNow() - start_;
    }
  }
  // Adds the time since the scope began to `part` as well: the first part
  // of this stage (one more clock read, no second scope).
  void EndOfPart(Stage part) {
    if (stage_detail::enabled) {
      stage_detail::times.ticks[static_cast<int>(part)] += StageClockNow() - start_;
    }
  }
  // The clock reading the scope began with (0 with timing off).
  uint64_t StartTicks() const { return start_; }
  StageScope(const StageScope&) = delete;
  StageScope& operator=(const StageScope&) = delete;

 private:
  Stage stage_;
  uint64_t start_;
};
