// Snapshots of the frame loop's clocks and counters, taken from the headless
// display's per-present hook, and the figures of one run computed from them.
//
// The measured interval runs from the first present to the last: it holds
// frames - 1 whole frames (frame 0 is left out, so map loading and the
// start-up sequence are never in it). Stage ticks and counters are the
// differences between the two snapshots. The hook runs inside a present, so
// a snapshot holds that frame's visibility and walk but not its own present;
// the presents counted are those of frames 1 to the last (from the snapshot
// at the second present to the end of the run), the same frames - 1 frames,
// and the first present, which touches its memory for the first time, is
// left out like the rest of frame 0.
#pragma once

#include <cstdint>

#include "common/stage_clock.h"
#include "shell/viewer.h"
#include "texture/surface_cache.h"
#include "tools/bench/figures.h"
#include "visibility/face_draw.h"

struct LoopSnapshot {
  int64_t wallNanos = 0;  // steady clock
  uint64_t clockTicks = 0;  // the stage clock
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
  StageTimes atSecond;      // stage ticks at the second present
  StageTimes afterRun;      // stage ticks once the loop has ended
  int64_t slowestNanos = 0;  // longest interval between two presents
  int tenthFrame = 0;       // the frame whose peak RSS the growth is measured from
  long rssAtTenthKiB = 0;
  float startPosition[3] = {};  // the camera of frame 0
  CameraAngles startAngles = {};
  int64_t framePixels = 64000;  // width x height of the frames
};

int64_t WallNanos();

// The process's peak resident memory so far.
long PeakResidentKiB();

// Zeroes the stage times (the start-up sequence makes a new renderer, whose
// counters start at zero).
void ClearLoopCounters();

// The hook for ScriptHeadlessFlight; context is the run's LoopRecord.
void RecordPresent(int frame, void* context);

// The figures of a run with at least two presents, afterRun set. Stage
// figures are NaN when timed is false.
RunFigures ComputeRunFigures(const LoopRecord& record, bool timed, double ticksPerSecond,
                             long peakRssKiB);
