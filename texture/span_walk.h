// The walk along a span that span drawing performs: exact texture coordinates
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

// The evaluated points of a list: U and V, and their 16.16 values.
struct SpanPoints {
  double* u;
  double* v;
  int32_t* fixedU;
  int32_t* fixedV;
};

// Evaluates `count` listed points exactly as EvaluateTexturePoint does, two
// at a time where a vector unit is available, and converts them with ToFixed.
inline void EvaluatePoints(const Gradients& g, const int32_t* xs, const int32_t* ys, int32_t count,
                           const SpanPoints& out) {
  int32_t k = 0;
#if defined(__SSE2__)
  const __m128d uStepX = _mm_set1_pd(g.uStepX), uBase = _mm_set1_pd(g.uBase);
  const __m128d uStepY = _mm_set1_pd(g.uStepY);
  const __m128d vStepX = _mm_set1_pd(g.vStepX), vBase = _mm_set1_pd(g.vBase);
  const __m128d vStepY = _mm_set1_pd(g.vStepY);
  const __m128d qStepX = _mm_set1_pd(g.qStepX), qBase = _mm_set1_pd(g.qBase);
  const __m128d qStepY = _mm_set1_pd(g.qStepY);
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d magic = _mm_set1_pd(FixedMagic);
  for (; k + 2 <= count; k += 2) {
    __m128d dx = _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(xs + k)));
    __m128d dy = _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(ys + k)));
    __m128d nu = _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, uStepX), uBase), _mm_mul_pd(dy, uStepY));
    __m128d nv = _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, vStepX), vBase), _mm_mul_pd(dy, vStepY));
    __m128d q = _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, qStepX), qBase), _mm_mul_pd(dy, qStepY));
    __m128d z = _mm_div_pd(one, q);
    __m128d u = _mm_mul_pd(nu, z);
    __m128d v = _mm_mul_pd(nv, z);
    _mm_storeu_pd(out.u + k, u);
    _mm_storeu_pd(out.v + k, v);
    // ToFixed of both lanes: the low 32 bits of each sum.
    __m128i fu = _mm_shuffle_epi32(_mm_castpd_si128(_mm_add_pd(u, magic)), _MM_SHUFFLE(3, 1, 2, 0));
    __m128i fv = _mm_shuffle_epi32(_mm_castpd_si128(_mm_add_pd(v, magic)), _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out.fixedU + k), fu);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out.fixedV + k), fv);
  }
#endif
  for (; k < count; ++k) {
    EvaluateTexturePoint(g, xs[k], ys[k], out.u + k, out.v + k);
    out.fixedU[k] = ToFixed(out.u[k]);
    out.fixedV[k] = ToFixed(out.v[k]);
  }
}

// A step of a run that is not the last: the 16.16 difference to the next
// run's start, shifted right by 4; a negative step gains 1.
inline int32_t RunStep(int32_t next, int32_t start) {
  int32_t step = WrapSub(next, start) >> 4;
  return step - (step >> 31);
}

// The steps of a last run of n > 1 pixels from U, V at its start to its
// own last pixel: the differences divided by n - 1, then ToFixed; a
// negative step gains 1.
inline void LastRunSteps(double u0, double v0, double u1, double v1, int32_t n, int32_t* uStep,
                         int32_t* vStep) {
#if defined(__SSE2__)
  __m128d d = _mm_div_pd(_mm_sub_pd(_mm_setr_pd(u1, v1), _mm_setr_pd(u0, v0)), _mm_set1_pd(n - 1));
  __m128i f = _mm_castpd_si128(_mm_add_pd(d, _mm_set1_pd(FixedMagic)));
  int32_t us = _mm_cvtsi128_si32(f);
  int32_t vs = _mm_cvtsi128_si32(_mm_unpackhi_epi64(f, f));
#else
  int32_t us = ToFixed((u1 - u0) / (n - 1));
  int32_t vs = ToFixed((v1 - v0) / (n - 1));
#endif
  *uStep = us - (us >> 31);
  *vStep = vs - (vs >> 31);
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
  int32_t uStep, vStep;
  LastRunSteps(p.u[at + last], p.v[at + last], p.u[at + last + 1], p.v[at + last + 1],
               plan.lastCount, &uStep, &vStep);
  run(x, plan.lastCount, fixedU[last], fixedV[last], uStep, vStep);
}

// One span on its own: list, evaluate, walk.
template <typename Run>
inline void WalkSpan(const Gradients& g, int32_t row, int32_t firstX, int32_t endX, Run&& run) {
  double u[MaxSpanPoints], v[MaxSpanPoints];
  int32_t xs[MaxSpanPoints], ys[MaxSpanPoints], fixedU[MaxSpanPoints], fixedV[MaxSpanPoints];
  const SpanPoints points{u, v, fixedU, fixedV};
  const SpanPlan plan = PlanSpan(firstX, endX);
  ListSpanPoints(row, firstX, plan, xs, ys, 0);
  EvaluatePoints(g, xs, ys, plan.points, points);
  WalkSpanRuns(points, 0, firstX, plan, run);
}
