// Snapshots of the frame loop's clocks and counters, taken from the headless
// display's per-present hook, and the figures of one run computed from them.
//
// The measured interval runs from the hook in the first present to the hook
// in the last: it holds frames - 1 whole frames (frame 0 is left out, so map
// loading and the start-up sequence are never in it). Stage ticks and
// counters are the differences between the two snapshots. The hook runs
// inside a present, so a snapshot holds that frame's visibility and walk but
// not its own present: the present time counted is exactly what lies inside
// the interval, the first present's part after its hook (its part before,
// which touches the video memory for the first time, stays out), the whole
// presents between, and the last present's part before its hook. Every
// stage then lies inside the interval without overlap, so "other", what the
// stages leave of it, is never negative.
//
// Memory figures are per run: each run starts a new peak of resident memory
// (where the system lets a process do that).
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
  uint64_t presentStart = 0;  // the stage clock when the present under way began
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
  int tenthFrame = 0;       // the frame whose peak RSS the growth is measured from
  long rssAtTenthKiB = -1;  // -1: not known
  float startPosition[3] = {};  // the camera of frame 0
  CameraAngles startAngles = {};
  int64_t framePixels = 64000;  // width x height of the frames
};

int64_t WallNanos();

// Starts a new peak of resident memory: from now on the peak is counted
// from the current size. False where the system cannot (then the peak is
// the process's since it began).
bool ResetPeakResident();

// The peak resident memory since the last ResetPeakResident (or since the
// process began); -1 when the system does not tell.
long PeakResidentKiB();

// Zeroes the stage times (the start-up sequence makes a new renderer, whose
// counters start at zero).
void ClearLoopCounters();

// The hook for ScriptHeadlessFlight; context is the run's LoopRecord.
void RecordPresent(int frame, void* context);

// The figures of a run with at least two presents. Stage figures are NaN
// when timed is false, the memory figures when peakRssKiB (the run's own
// peak) is -1.
RunFigures ComputeRunFigures(const LoopRecord& record, bool timed, double ticksPerSecond,
                             long peakRssKiB);
