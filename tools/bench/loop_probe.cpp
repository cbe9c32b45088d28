#include "tools/bench/loop_probe.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <limits>

#include "shell/viewer.h"

namespace {
double Ratio(double numerator, double denominator) {
  return denominator != 0 ? numerator / denominator : std::numeric_limits<double>::quiet_NaN();
}
}  // namespace

int64_t WallNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // KiB on Linux
}

LoopSnapshot TakeLoopSnapshot() {
  LoopSnapshot s;
  s.wallNanos = WallNanos();
  s.clockTicks = StageClockNow();
  s.stages = CurrentStageTimes();
  const Renderer* renderer = CurrentRenderer();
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
  if (frame == 0) {
    record.first = now;
    for (int k = 0; k < 3; ++k) record.startPosition[k] = Camera().position[k];
    record.startAngles = Camera().angles;
    if (CurrentRenderer() != nullptr) record.framePixels = FramePixels(CurrentRenderer()->frame);
  } else {
    record.slowestNanos = std::max(record.slowestNanos, now.wallNanos - record.last.wallNanos);
  }
  if (frame == 1) record.atSecond = now.stages;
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
  f[FigureOverdraw] = pixels / frames / static_cast<double>(record.framePixels);

  f[FigureCacheHits] = static_cast<double>(b.cache.hits - a.cache.hits);
  f[FigureCacheMisses] = static_cast<double>(b.cache.misses - a.cache.misses);
  f[FigureMissesPerFrame] = f[FigureCacheMisses] / frames;
  f[FigureCacheEvictions] = static_cast<double>(b.cache.evictions - a.cache.evictions);
  f[FigureCacheFallbacks] = static_cast<double>(b.cache.fallbacks - a.cache.fallbacks);
  f[FigureTexelsBuilt] = static_cast<double>(b.cache.texelsBuilt - a.cache.texelsBuilt);
  f[FigureFirstFrameMisses] = static_cast<double>(a.cache.misses);
  f[FigureFirstFrameTexels] = static_cast<double>(a.cache.texelsBuilt);
  f[FigureStartMs] = static_cast<double>(a.wallNanos - record.startNanos) / 1e6;
  f[FigureCachePeakBytes] = static_cast<double>(b.cache.peakBytesInUse);
  f[FigurePeakRssKiB] = static_cast<double>(peakRssKiB);
  f[FigurePeakRssGrowthKiB] = static_cast<double>(peakRssKiB - record.rssAtTenthKiB);

  if (timed) {
    // Stage clock ticks to microseconds; a stage's ticks over the interval.
    auto micros = [&](uint64_t ticks) { return static_cast<double>(ticks) / ticksPerSecond * 1e6; };
    auto stage = [&](Stage s) {
      int i = static_cast<int>(s);
      return micros(b.stages.ticks[i] - a.stages.ticks[i]);
    };
    double visibility = stage(Stage::Visibility);
    double walk = stage(Stage::Walk);
    double surfaces = stage(Stage::Surfaces);
    double spans = stage(Stage::Spans);  // scan conversion and span filling
    double scan = stage(Stage::Scan);
    double bands = stage(Stage::Bands);  // with several threads: the walk's waits for them
    const int p = static_cast<int>(Stage::Present);
    double present = micros(record.afterRun.ticks[p] - record.atSecond.ticks[p]);
    f[FigureUsVisibility] = visibility / frames;
    // With several threads the spans are the threads' summed time, and the
    // walk waited for them for `bands`.
    const bool threaded = bands > 0;
    double drawing = threaded ? bands : spans;
    f[FigureUsWalkSetup] = (walk - surfaces - drawing) / frames;
    f[FigureUsSurfaces] = surfaces / frames;
    f[FigureUsScan] = scan / frames;
    f[FigureUsSpans] = std::max(spans - scan, 0.0) / frames;
    f[FigureUsBands] = bands / frames;
    f[FigureUsPresent] = present / frames;
    // What the stages leave of the interval, on the stage clock itself. The
    // presents' parts before and after the hook differ by a few ticks, so a
    // remainder below zero is rounding and shown as zero.
    double other = micros(b.clockTicks - a.clockTicks) - (visibility + walk + present);
    f[FigureUsOther] = std::max(other, 0.0) / frames;
    f[FigureNsPerPixel] = Ratio(std::max(spans - scan, 0.0) * 1e3, pixels);
    // The walk and face set-up alone: what a drawn face costs before its
    // surface and its spans.
    f[FigureUsPerFace] = Ratio(std::max(walk - surfaces - drawing, 0.0), drawn);
    f[FigureNsScanPerFace] = Ratio(scan * 1e3, drawn);
    f[FigureUsFirstFrame] = micros(a.stages.ticks[static_cast<int>(Stage::Visibility)] +
                                   a.stages.ticks[static_cast<int>(Stage::Walk)]);
  }
  return f;
}
