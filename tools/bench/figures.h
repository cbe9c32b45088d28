// The figures vantry-bench reports for one run of the frame loop, their
// names and labels, and their minimum, median and maximum over runs. A figure
// that was not measured (a stage time with timing off, a ratio over zero) is
// NaN.
#pragma once

#include <array>
#include <vector>

enum BenchFigure : int {
  FigureFrames,          // presented
  FigureMeasuredFrames,  // the frames after the first
  FigureWallMs,
  FigureFps,
  FigureUsPerFrame,
  FigureUsVisibility,
  FigureUsWalkSetup,  // Walk - Surfaces - Spans
  FigureUsSurfaces,
  FigureUsScan,   // scan conversion, the first part of drawing a face's spans
  FigureUsSpans,  // span filling, the rest
  FigureUsBands,  // the walk's waits for the threads filling bands (several threads)
  FigureUsPresent,
  FigureUsOther,  // frame time outside the four stages
  FigureUsSlowestFrame,
  FigureFacesPerFrame,
  FigurePixelsPerFrame,
  FigureOverdraw,
  FigureNsPerPixel,
  FigureUsPerFace,
  FigureNsScanPerFace,
  FigureCacheHits,
  FigureCacheMisses,
  FigureMissesPerFrame,
  FigureCacheEvictions,
  FigureCacheFallbacks,
  FigureTexelsBuilt,
  FigureUsFirstFrame,
  FigureFirstFrameMisses,
  FigureFirstFrameTexels,
  FigureStartMs,
  FigureCachePeakBytes,     // the surface cache's largest charge in use
  FigurePeakRssKiB,         // of the process, at the end of the run
  FigurePeakRssGrowthKiB,   // after the frame a tenth of the way through
  FigureCount
};

struct FigureInfo {
  const char* key;    // JSON name
  const char* label;  // table label
  int decimals;
};

const FigureInfo& DescribeFigure(int figure);

using RunFigures = std::array<double, FigureCount>;

// Each figure's minimum, median (the mean of the middle two for an even
// count) and maximum over the runs; NaN when any run lacks it.
struct FigureSpread {
  RunFigures min;
  RunFigures median;
  RunFigures max;
};
FigureSpread SummarizeFigures(const std::vector<RunFigures>& runs);
