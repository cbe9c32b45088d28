// Snapshots of the frame loop's clocks and counters, taken from the headless
// display's per-present hook, and the figures of one run computed from them.
//
// The measured interval runs from the first present to the last: it holds
// frames - 1 whole frames (frame 0 is left out, so map loading and the
// start-up sequence are never in it). Stage ticks and counters are the
// differences between the two snapshots; at a present the snapshot holds
// that frame's visibility and walk but not yet its own present, so each
// stage is counted over the same frames - 1 frames.
#pragma once

#include <cstdint>

#include "common/stage_clock.h"
#include "texture/surface_cache.h"
#include "tools/bench/figures.h"
#include "visibility/face_draw.h"

struct LoopSnapshot {
  int64_t wallNanos = 0;  // steady clock
  StageTimes stages;
  uint64_t pixels = 0;
  FaceDrawCounters faces;
  SurfaceCacheCounters cache;
};

LoopSnapshot TakeLoopSnapshot();

struct LoopRecord {
  int frames = 0;           // presents seen
  int64_t startNanos = 0;   // just before the start-up sequence
  LoopSnapshot first;       // at the first present
  LoopSnapshot last;        // at the latest present
  int64_t slowestNanos = 0;  // longest interval between two presents
};

int64_t WallNanos();

// Zeroes the stage times, the pixel count and the face counters (the
// start-up sequence clears the cache's counters itself).
void ClearLoopCounters();

// The hook for ScriptHeadlessFlight; context is the run's LoopRecord.
void RecordPresent(int frame, void* context);

// The figures of a run with at least two presents. Stage figures are NaN
// when timed is false.
RunFigures ComputeRunFigures(const LoopRecord& record, bool timed, double ticksPerSecond,
                             long peakRssKiB);
