// The exact evaluation of many span points at once, and of the steps of
// many last runs: the same IEEE operations in the same order as one point at
// a time (addition, multiplication and division are correctly rounded in
// every vector width, and nothing is fused), eight at a time in vectors as
// wide as the processor has: AVX-512, AVX2 or the baseline SSE2, chosen
// when first used.
#pragma once

#include <cstdint>

#include "texture/gradients.h"

// The evaluated points of a list: U and V, and their 16.16 values.
struct SpanPoints {
  double* u;
  double* v;
  int32_t* fixedU;
  int32_t* fixedV;
};

// Lists are worked on eight entries at a time: every array handed over has
// room for the count rounded up to a multiple of eight (the entries past the
// count are computed from whatever they hold and not used).
inline constexpr int32_t SpanPointLanes = 8;
inline constexpr int32_t PaddedCount(int32_t count) {
  return (count + SpanPointLanes - 1) & ~(SpanPointLanes - 1);
}

// For each point k < count: U and V of (xs[k], ys[k]) as EvaluateTexturePoint
// gives them, and ToFixed of each.
void EvaluateSpanPoints(const Gradients& g, const int32_t* xs, const int32_t* ys, int32_t count,
                        const SpanPoints& out);

// The last runs of spans: run i steps from (u0, v0) to (u1, v1) over
// divisors[i] pixels (its length less one).
struct LastRuns {
  double* u0;
  double* u1;
  double* v0;
  double* v1;
  double* divisors;
  int32_t* uSteps;  // out: ToFixed((u1 - u0) / divisor), a negative step gaining 1
  int32_t* vSteps;
};
void ComputeLastRunSteps(const LastRuns& runs, int32_t count);

// Spans of at most 16 pixels, one run each: run i starts at (firstXs[i],
// ys[i]) and ends at (lastXs[i], ys[i]), its last pixel (the first one again
// for a span of one pixel), over divisors[i] pixels (its length less one, 1
// for one pixel). Both ends are evaluated as EvaluateSpanPoints does and the
// steps worked out as ComputeLastRunSteps does, in one pass.
struct ShortSpans {
  int32_t* firstXs;
  int32_t* lastXs;
  int32_t* ys;
  double* divisors;
  int32_t* fixedU;  // out: the 16.16 coordinates of the first pixel
  int32_t* fixedV;
  int32_t* uSteps;  // out: the run's steps
  int32_t* vSteps;
};
void EvaluateShortSpans(const Gradients& g, const ShortSpans& spans, int32_t count);

// The vector widths there are, and which one the evaluation uses.
enum class PointWidth { Baseline, Avx2, Avx512 };
PointWidth SpanPointWidth();
const char* PointWidthName(PointWidth width);

// The evaluation in a given width, for tests; false when the processor
// does not have it.
bool EvaluateSpanPointsIn(PointWidth width, const Gradients& g, const int32_t* xs, const int32_t* ys,
                          int32_t count, const SpanPoints& out);
bool ComputeLastRunStepsIn(PointWidth width, const LastRuns& runs, int32_t count);
bool EvaluateShortSpansIn(PointWidth width, const Gradients& g, const ShortSpans& spans, int32_t count);
