// The walk along a span that span drawing performs: exact texture coordinates
// at the first pixel, after every 16 pixels and at the last pixel, and the
// 16.16 steps of each run between them.
//
// The walk has two phases, so that a whole polygon's spans can share the
// first: the evaluation points of every span are listed and evaluated
// together, many to a vector (span_points.h), then each span's runs are
// handed to a consumer. The consumer is a template parameter, so drawing
// pays nothing for it and tests can watch the runs.
#pragma once

#include <cstdint>

#include "common/fixed.h"
#include "texture/gradients.h"
#include "texture/span_points.h"
#include "view/frame_geometry.h"

// Texture coordinates (U, V) of pixel (x, y), in the evaluation order:
// numerator = (x stepX + base) + y stepY, then one division.
inline void EvaluateTexturePoint(const Gradients& g, int32_t x, int32_t y, double* u, double* v) {
  double dx = x;
  double dy = y;
  double nu = (dx * g.uStepX + g.uBase) + dy * g.uStepY;
  double nv = (dx * g.vStepX + g.vBase) + dy * g.vStepY;
  double q = (dx * g.qStepX + g.qBase) + dy * g.qStepY;
  double z = 1 / q;
  *u = nu * z;
  *v = nv * z;
}

// The most points one span evaluates: the start of every 16-pixel run of the
// widest frame's row, and the span's last pixel.
inline constexpr int32_t MaxSpanPoints = (MaxFrameWidth - 1) / 16 + 2;

// How a span splits into runs: full runs of 16 pixels while more than 16
// remain, then a last run of 1 to 16 pixels. Its points are the start of
// each run, and its last pixel when the last run is longer than one pixel.
struct SpanPlan {
  int32_t fullRuns;
  int32_t lastCount;
  int32_t points;
};

inline SpanPlan PlanSpan(int32_t firstX, int32_t endX) {
  int32_t fullRuns = (endX - firstX - 1) >> 4;
  int32_t lastCount = endX - firstX - 16 * fullRuns;
  return {fullRuns, lastCount, fullRuns + 1 + (lastCount > 1 ? 1 : 0)};
}

// Lists the span's points (x, y) from index `at` on.
inline void ListSpanPoints(int32_t row, int32_t firstX, const SpanPlan& plan, int32_t* xs,
                           int32_t* ys, int32_t at) {
  xs[at] = firstX;
  ys[at] = row;
  for (int32_t k = 1; k <= plan.fullRuns; ++k) {
    xs[at + k] = firstX + 16 * k;
    ys[at + k] = row;
  }
  if (plan.lastCount > 1) {
    xs[at + plan.fullRuns + 1] = firstX + 16 * plan.fullRuns + plan.lastCount - 1;
    ys[at + plan.fullRuns + 1] = row;
  }
}

// A step of a run that is not the last: the 16.16 difference to the next
// run's start, shifted right by 4; a negative step gains 1.
inline int32_t RunStep(int32_t next, int32_t start) {
  int32_t step = WrapSub(next, start) >> 4;
  return step - (step >> 31);
}

// Calls run(x, count, u, v, uStep, vStep) for each run of the span
// firstX .. endX - 1 (firstX < endX), left to right, from its evaluated
// points as ListSpanPoints listed them from index `at`. A run
// that is not the last steps to the start of the next (steps shifted right
// by 4); the last steps to its own last pixel (differences divided by its
// length less one), so no point beyond the span is evaluated. Negative
// steps gain 1.
template <typename Run>
inline void WalkSpanRuns(const SpanPoints& p, int32_t at, int32_t firstX, const SpanPlan& plan,
                         Run&& run) {
  const int32_t* fixedU = p.fixedU + at;
  const int32_t* fixedV = p.fixedV + at;
  const int32_t last = plan.fullRuns;
  int32_t x = firstX;
  for (int32_t k = 0; k < last; ++k, x += 16) {
    run(x, 16, fixedU[k], fixedV[k], RunStep(fixedU[k + 1], fixedU[k]),
        RunStep(fixedV[k + 1], fixedV[k]));
  }
  if (plan.lastCount == 1) {
    run(x, 1, fixedU[last], fixedV[last], 0, 0);
    return;
  }
  double u0[SpanPointLanes] = {p.u[at + last]}, u1[SpanPointLanes] = {p.u[at + last + 1]};
  double v0[SpanPointLanes] = {p.v[at + last]}, v1[SpanPointLanes] = {p.v[at + last + 1]};
  double divisors[SpanPointLanes] = {static_cast<double>(plan.lastCount - 1)};
  int32_t uSteps[SpanPointLanes], vSteps[SpanPointLanes];
  ComputeLastRunSteps({u0, u1, v0, v1, divisors, uSteps, vSteps}, 1);
  run(x, plan.lastCount, fixedU[last], fixedV[last], uSteps[0], vSteps[0]);
}

// One span on its own: list, evaluate, walk.
template <typename Run>
inline void WalkSpan(const Gradients& g, int32_t row, int32_t firstX, int32_t endX, Run&& run) {
  constexpr int32_t Room = PaddedCount(MaxSpanPoints);
  double u[Room], v[Room];
  int32_t xs[Room] = {}, ys[Room] = {}, fixedU[Room], fixedV[Room];
  const SpanPoints points{u, v, fixedU, fixedV};
  const SpanPlan plan = PlanSpan(firstX, endX);
  ListSpanPoints(row, firstX, plan, xs, ys, 0);
  EvaluateSpanPoints(g, xs, ys, plan.points, points);
  WalkSpanRuns(points, 0, firstX, plan, run);
}
