/*
 * Keeps the key, label and number of decimals of each figure in an array indexed by the enum, and
 * reduces a set of runs to a minimum, median and maximum per figure. A figure's value, name and
 * precision are tied together only by that shared index, and NaN passes through as the mark of a
 * figure that was not measured.
 */
#include "tools/bench/figures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Rows stand in the order of BenchFigure. A new figure needs its row at the same position, or the
// ones after it take the wrong names. The leading spaces in some labels indent the parts of a
// frame under its total.
const FigureInfo infos[FigureCount] = {
    {"frames", "frames presented", 0},
    {"measuredFrames", "frames measured", 0},
    {"wallMs", "wall time ms", 2},
    {"fps", "frames per second", 1},
    {"usPerFrame", "us per frame", 2},
    {"usVisibility", "  visibility, culling", 2},
    {"usWalkSetup", "  walk, face set-up", 2},
    {"usSurfaces", "  surface building", 2},
    {"usScan", "  scan conversion", 2},
    {"usSpans", "  span filling", 2},
    {"usBands", "  waits for the bands' threads", 2},
    {"usPresent", "  present", 2},
    {"usOther", "  other (camera, keys)", 2},
    {"usSlowestFrame", "slowest frame us", 1},
    {"facesPerFrame", "faces drawn per frame", 1},
    {"pixelsPerFrame", "pixels written per frame", 0},
    {"overdraw", "overdraw (pixels/frame pixels)", 3},
    {"nsPerPixel", "ns per written pixel", 3},
    {"usPerFace", "us walk, set-up per drawn face", 3},
    {"nsScanPerFace", "ns scan conversion per face", 1},
    {"cacheHits", "cache hits", 0},
    {"cacheMisses", "cache misses", 0},
    {"missesPerFrame", "cache misses per frame", 3},
    {"cacheEvictions", "cache evictions", 0},
    {"cacheFallbacks", "unlit fallbacks", 0},
    {"texelsBuilt", "texels built", 0},
    {"usFirstFrame", "first frame us (no present)", 1},
    {"firstFrameMisses", "first frame cache misses", 0},
    {"firstFrameTexels", "first frame texels built", 0},
    {"startMs", "start-up to first present ms", 2},
    {"cachePeakBytes", "surface cache peak bytes", 0},
    {"peakRssKiB", "peak RSS KiB", 0},
    {"peakRssGrowthKiB", "peak RSS growth KiB, last 90%", 0},
};
}  // namespace

// The index is not checked: it must lie from 0 to FigureCount - 1.
const FigureInfo& DescribeFigure(int figure) { return infos[figure]; }

FigureSpread SummarizeFigures(const std::vector<RunFigures>& runs) {
  FigureSpread spread;
  spread.min.fill(std::numeric_limits<double>::quiet_NaN());
  spread.median = spread.max = spread.min;
  if (runs.empty()) return spread;
  std::vector<double> values(runs.size());
  for (int f = 0; f < FigureCount; ++f) {
    bool complete = true;
    for (size_t r = 0; r < runs.size(); ++r) {
      values[r] = runs[r][f];
      complete = complete && !std::isnan(values[r]);
    }
    // Sorting needs a strict ordering, which NaN breaks, so a figure that one run lacks keeps its
    // NaN in all three summaries.
    if (!complete) continue;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    spread.min[f] = values.front();
    // Sorted 10, 20, 30, 50 gives (20 + 30) / 2 = 25; with five values it is values[2].
    spread.median[f] = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    spread.max[f] = values.back();
  }
  return spread;
}
