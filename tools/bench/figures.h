// The figures vantry-bench reports for one run of the frame loop, their
// names and labels, and their median over runs. A figure that was not
// measured (a stage time with timing off, a ratio over zero) is NaN.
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
  FigureUsSpans,
  FigureUsPresent,
  FigureUsOther,  // frame time outside the four stages
  FigureUsSlowestFrame,
  FigureFacesPerFrame,
  FigurePixelsPerFrame,
  FigureOverdraw,
  FigureNsPerPixel,
  FigureUsPerFace,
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
  FigurePeakRssKiB,
  FigureCount
};

struct FigureInfo {
  const char* key;    // JSON name
  const char* label;  // table label
  int decimals;
};

const FigureInfo& DescribeFigure(int figure);

using RunFigures = std::array<double, FigureCount>;

// Each figure's median over the runs (the mean of the middle two for an even
// count); NaN when any run lacks it.
RunFigures MedianFigures(const std::vector<RunFigures>& runs);
