// The walk along a span that DrawSpan performs: exact texture coordinates
// at the first pixel, after every 16 pixels and at the last pixel, and the
// 16.16 steps of each run between them.
//
// The walk has two phases, so that a whole polygon's spans can share the
// first: the evaluation points of every span are listed and evaluated
// together (independent divisions pipeline well), then each span's runs are
// handed to a consumer. The consumer is a template parameter, so drawing
// pays nothing for it and tests can watch the runs.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/fixed.h"
#include "texture/gradients.h"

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

// The most points one span evaluates: the start of every 16-pixel run of a
// 320-pixel row, and the span's last pixel.
inline constexpr int32_t MaxSpanPoints = 22;

// Runs of a span: full runs of 16 pixels while more than 16 remain, then a
// last run of 1 to 16 pixels.
inline int32_t FullRuns(int32_t firstX, int32_t endX) { return (endX - firstX - 1) >> 4; }

// Points evaluated for a span: the start of each run, and the last pixel
// when the last run is longer than one pixel.
inline int32_t SpanPointCount(int32_t firstX, int32_t endX) {
  int32_t fullRuns = FullRuns(firstX, endX);
  return fullRuns + 1 + (endX - firstX - 16 * fullRuns > 1 ? 1 : 0);
}

// Lists the span's points (x, y) from index `at` on; returns the new end.
inline int32_t ListSpanPoints(int32_t row, int32_t firstX, int32_t endX, double* xs, double* ys,
                              int32_t at) {
  int32_t fullRuns = FullRuns(firstX, endX);
  for (int32_t k = 0; k <= fullRuns; ++k, ++at) {
    xs[at] = firstX + 16 * k;
    ys[at] = row;
  }
  if (endX - firstX - 16 * fullRuns > 1) {
    xs[at] = endX - 1;
    ys[at] = row;
    ++at;
  }
  return at;
}

// Evaluates `count` listed points exactly as EvaluateTexturePoint does, two
// at a time where a vector unit is available.
inline void EvaluatePoints(const Gradients& g, const double* xs, const double* ys, int32_t count,
                           double* u, double* v) {
  int32_t k = 0;
#if defined(__SSE2__)
  const __m128d uStepX = _mm_set1_pd(g.uStepX), uBase = _mm_set1_pd(g.uBase);
  const __m128d uStepY = _mm_set1_pd(g.uStepY);
  const __m128d vStepX = _mm_set1_pd(g.vStepX), vBase = _mm_set1_pd(g.vBase);
  const __m128d vStepY = _mm_set1_pd(g.vStepY);
  const __m128d qStepX = _mm_set1_pd(g.qStepX), qBase = _mm_set1_pd(g.qBase);
  const __m128d qStepY = _mm_set1_pd(g.qStepY);
  const __m128d one = _mm_set1_pd(1.0);
  for (; k + 2 <= count; k += 2) {
    __m128d dx = _mm_loadu_pd(xs + k);
    __m128d dy = _mm_loadu_pd(ys + k);
    __m128d nu = _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, uStepX), uBase), _mm_mul_pd(dy, uStepY));
    __m128d nv = _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, vStepX), vBase), _mm_mul_pd(dy, vStepY));
    __m128d q = _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, qStepX), qBase), _mm_mul_pd(dy, qStepY));
    __m128d z = _mm_div_pd(one, q);
    _mm_storeu_pd(u + k, _mm_mul_pd(nu, z));
    _mm_storeu_pd(v + k, _mm_mul_pd(nv, z));
  }
#endif
  for (; k < count; ++k) {
    EvaluateTexturePoint(g, static_cast<int32_t>(xs[k]), static_cast<int32_t>(ys[k]), u + k, v + k);
  }
}

// Calls run(x, count, u, v, uStep, vStep) for each run of the span
// firstX .. endX - 1 (firstX < endX), left to right, from its evaluated
// points u[0..], v[0..] as ListSpanPoints listed them. A run that is not the
// last steps to the start of the next (steps shifted right by 4); the last
// steps to its own last pixel (differences divided by its length less one),
// so no point beyond the span is evaluated. Negative steps gain 1.
template <typename Run>
inline void WalkSpanRuns(const double* u, const double* v, int32_t firstX, int32_t endX, Run&& run) {
  const int32_t fullRuns = FullRuns(firstX, endX);
  const int32_t lastCount = endX - firstX - 16 * fullRuns;
  int32_t uStart = ToFixed(u[0]);
  int32_t vStart = ToFixed(v[0]);
  int32_t x = firstX;
  for (int32_t k = 0; k < fullRuns; ++k, x += 16) {
    int32_t uNext = ToFixed(u[k + 1]);
    int32_t vNext = ToFixed(v[k + 1]);
    int32_t uStep = WrapSub(uNext, uStart) >> 4;
    int32_t vStep = WrapSub(vNext, vStart) >> 4;
    if (uStep < 0) uStep += 1;
    if (vStep < 0) vStep += 1;
    run(x, 16, uStart, vStart, uStep, vStep);
    uStart = uNext;
    vStart = vNext;
  }
  if (lastCount == 1) {
    run(x, 1, uStart, vStart, 0, 0);
    return;
  }
  int32_t uStep = ToFixed((u[fullRuns + 1] - u[fullRuns]) / (lastCount - 1));
  int32_t vStep = ToFixed((v[fullRuns + 1] - v[fullRuns]) / (lastCount - 1));
  if (uStep < 0) uStep += 1;
  if (vStep < 0) vStep += 1;
  run(x, lastCount, uStart, vStart, uStep, vStep);
}

// One span on its own: list, evaluate, walk.
template <typename Run>
inline void WalkSpan(const Gradients& g, int32_t row, int32_t firstX, int32_t endX, Run&& run) {
  double xs[MaxSpanPoints], ys[MaxSpanPoints], u[MaxSpanPoints], v[MaxSpanPoints];
  int32_t count = ListSpanPoints(row, firstX, endX, xs, ys, 0);
  EvaluatePoints(g, xs, ys, count, u, v);
  WalkSpanRuns(u, v, firstX, endX, run);
}
