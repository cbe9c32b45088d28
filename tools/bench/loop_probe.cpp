/*
 * Reads clocks, counters and resident memory at each present, and turns the difference between the
 * first and the latest reading into one run's figures. RecordPresent fills a LoopRecord while the
 * loop runs, keeping just the two end snapshots and the longest gap. ComputeRunFigures works on
 * that record alone after the loop has ended. The stage times are global and must be cleared
 * before a run, because the first frame's figures are read as totals and not as differences.
 */
#include "tools/bench/loop_probe.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

#include "shell/display.h"
#include "shell/viewer.h"

namespace {
// A zero denominator gives NaN, which the report shows as not measured, where a plain division
// could give infinity.
double Ratio(double numerator, double denominator) {
  return denominator != 0 ? numerator / denominator : std::numeric_limits<double>::quiet_NaN();
}
}  // namespace

// The steady clock never steps back, but its zero is arbitrary, so only differences between two
// readings mean anything.
int64_t WallNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool ResetPeakResident() {
  // Linux: 5 in clear_refs sets the peak to the current resident size.
  std::FILE* file = std::fopen("/proc/self/clear_refs", "w");
  if (file == nullptr) return false;
  bool written = std::fputs("5", file) >= 0;
  // The text may sit in the stream's buffer until the close, so a refused write can show up only
  // there. Calling fclose first also closes the file when fputs has failed.
  return std::fclose(file) == 0 && written;
}

long PeakResidentKiB() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status != nullptr) {
    char line[256];
    long kib = -1;
    // Reads line by line until VmHWM yields a number; lines that do not match leave kib at -1 and
    // the search goes on.
    while (kib < 0 && std::fgets(line, sizeof line, status) != nullptr) {
      if (std::sscanf(line, "VmHWM: %ld kB", &kib) != 1) kib = -1;
    }
    std::fclose(status);
    if (kib >= 0) return kib;
  }
  // The fallback where the status file is absent or has no such line.
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0 || usage.ru_maxrss <= 0) return -1;
  return usage.ru_maxrss;  // KiB on Linux
}

LoopSnapshot TakeLoopSnapshot() {
  LoopSnapshot s;
  s.wallNanos = WallNanos();
  s.clockTicks = StageClockNow();
  s.presentStart = PresentStartTicks();
  s.stages = CurrentStageTimes();
  const Renderer* renderer = CurrentRenderer();
  // Before a renderer exists the counters stay at their zero defaults.
  if (renderer != nullptr) {
    s.pixels = static_cast<uint64_t>(renderer->pixelsWritten);
    s.faces = renderer->faces.counters;
    s.cache = renderer->cache.counters;
  }
  return s;
}

void ClearLoopCounters() { CurrentStageTimes() = StageTimes{}; }

void RecordPresent(int frame, void* context) {
  LoopRecord& record = *static_cast<LoopRecord*>(context);
  // Before the snapshot: at frame 0 this system call stays out of the interval.
  if (frame == record.tenthFrame) record.rssAtTenthKiB = PeakResidentKiB();
  LoopSnapshot now = TakeLoopSnapshot();
  // Frame 0 opens the measured interval and has no earlier present to measure a gap from.
  if (frame == 0) {
    record.first = now;
    for (int k = 0; k < 3; ++k) record.startPosition[k] = Camera().position[k];
    record.startAngles = Camera().angles;
    if (CurrentRenderer() != nullptr) record.framePixels = FramePixels(CurrentRenderer()->frame);
  } else {
    // Uses the previous snapshot, so it must come before record.last is replaced. Presents at 0,
    // 16 and 50 ms leave 34 ms as the slowest.
    record.slowestNanos = std::max(record.slowestNanos, now.wallNanos - record.last.wallNanos);
  }
  record.last = now;
  record.frames = frame + 1;
}

RunFigures ComputeRunFigures(const LoopRecord& record, bool timed, double ticksPerSecond,
                             long peakRssKiB) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  RunFigures f;
  f.fill(nan);
  const LoopSnapshot& a = record.first;
  const LoopSnapshot& b = record.last;
  // Counts intervals between presents: 300 presents hold 299 whole frames. The divisions by it
  // below rely on there being at least two presents.
  double frames = record.frames - 1;
  double wallNanos = static_cast<double>(b.wallNanos - a.wallNanos);
  f[FigureFrames] = record.frames;
  f[FigureMeasuredFrames] = frames;
  f[FigureWallMs] = wallNanos / 1e6;
  f[FigureFps] = Ratio(frames, wallNanos / 1e9);
  f[FigureUsPerFrame] = wallNanos / 1e3 / frames;
  f[FigureUsSlowestFrame] = static_cast<double>(record.slowestNanos) / 1e3;

  double drawn = static_cast<double>(b.faces.drawn - a.faces.drawn);
  double pixels = static_cast<double>(b.pixels - a.pixels);
  f[FigureFacesPerFrame] = drawn / frames;
  f[FigurePixelsPerFrame] = pixels / frames;
  // With 64000 pixels in a frame and 96000 written per frame, this is 1.5.
  f[FigureOverdraw] = pixels / frames / static_cast<double>(record.framePixels);

  f[FigureCacheHits] = static_cast<double>(b.cache.hits - a.cache.hits);
  f[FigureCacheMisses] = static_cast<double>(b.cache.misses - a.cache.misses);
  f[FigureMissesPerFrame] = f[FigureCacheMisses] / frames;
  f[FigureCacheEvictions] = static_cast<double>(b.cache.evictions - a.cache.evictions);
  f[FigureCacheFallbacks] = static_cast<double>(b.cache.fallbacks - a.cache.fallbacks);
  f[FigureTexelsBuilt] = static_cast<double>(b.cache.texelsBuilt - a.cache.texelsBuilt);
  // Totals at the first snapshot, not differences: they hold what was done up to and including
  // frame 0.
  f[FigureFirstFrameMisses] = static_cast<double>(a.cache.misses);
  f[FigureFirstFrameTexels] = static_cast<double>(a.cache.texelsBuilt);
  f[FigureStartMs] = static_cast<double>(a.wallNanos - record.startNanos) / 1e6;
  // A peak cannot be split by subtraction, so the last snapshot's value is taken whole.
  f[FigureCachePeakBytes] = static_cast<double>(b.cache.peakBytesInUse);
  if (peakRssKiB >= 0) {
    f[FigurePeakRssKiB] = static_cast<double>(peakRssKiB);
    // Both values are peaks since the same start, so the difference is what the peak rose after
    // the tenth-way frame.
    if (record.rssAtTenthKiB >= 0) f[FigurePeakRssGrowthKiB] = static_cast<double>(peakRssKiB - record.rssAtTenthKiB);
  }

  if (timed) {
    // Stage clock ticks to microseconds; a stage's ticks over the interval.
    auto micros = [&](double ticks) { return ticks / ticksPerSecond * 1e6; };
    auto stage = [&](Stage s) {
      int i = static_cast<int>(s);
      return static_cast<double>(b.stages.ticks[i] - a.stages.ticks[i]);
    };
    double visibility = stage(Stage::Visibility);
    double walk = stage(Stage::Walk);
    double surfaces = stage(Stage::Surfaces);
    double spans = stage(Stage::Spans);  // scan conversion and span filling
    double scan = stage(Stage::Scan);
    double bands = stage(Stage::Bands);  // with several threads: the walk's waits for them
    // The presents completed between the snapshots, less the first one's
    // part before its snapshot, and the last one's part up to its own.
    double present = stage(Stage::Present) - static_cast<double>(a.clockTicks - a.presentStart) +
                     static_cast<double>(b.clockTicks - b.presentStart);
    // An example in ticks: the first present runs from 100 to 150 with its snapshot at 130, the
    // last begins at 1000 with its snapshot at 1020. Present is then 50 - 30 + 20 = 40, out of an
    // interval of 890. Surfaces, spans and bands are not subtracted here because they lie inside
    // the walk.
    double other = static_cast<double>(b.clockTicks - a.clockTicks) - (visibility + walk + present);
    // With several threads the spans are the threads' summed time, and the
    // walk waited for them for `bands`.
    const bool threaded = bands > 0;
    // What the walk itself spent on drawing. With walk 900, surfaces 100, summed spans 1600 and
    // bands 500, the set-up is 900 - 100 - 500 = 300; subtracting the summed spans would make it
    // negative.
    double drawing = threaded ? bands : spans;
    f[FigureUsVisibility] = micros(visibility) / frames;
    f[FigureUsWalkSetup] = micros(walk - surfaces - drawing) / frames;
    f[FigureUsSurfaces] = micros(surfaces) / frames;
    f[FigureUsScan] = micros(scan) / frames;
    // The spans stage includes the scan, so the scan is taken out to keep the two figures from
    // overlapping.
    f[FigureUsSpans] = micros(spans - scan) / frames;
    f[FigureUsBands] = micros(bands) / frames;
    f[FigureUsPresent] = micros(present) / frames;
    f[FigureUsOther] = micros(other) / frames;
    f[FigureNsPerPixel] = Ratio(micros(spans - scan) * 1e3, pixels);
    // The walk and face set-up alone: what a drawn face costs before its
    // surface and its spans.
    f[FigureUsPerFace] = Ratio(micros(walk - surfaces - drawing), drawn);
    f[FigureNsScanPerFace] = Ratio(micros(scan) * 1e3, drawn);
    // Surfaces and spans are already within the walk's ticks, and this frame's present is not yet
    // added when the snapshot is taken.
    f[FigureUsFirstFrame] = micros(static_cast<double>(a.stages.ticks[static_cast<int>(Stage::Visibility)] +
                                                       a.stages.ticks[static_cast<int>(Stage::Walk)]));
  }
  return f;
}
