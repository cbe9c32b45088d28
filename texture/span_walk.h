// The walk along one span that DrawSpan performs: exact texture coordinates
// at the first pixel, after every 16 pixels and at the last pixel, and the
// 16.16 steps of each run between them. A template over the run's consumer,
// so that drawing pays nothing for it and tests can watch the runs.
#pragma once

#include <cstdint>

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

// Calls run(x, count, u, v, uStep, vStep) for each run of the span
// firstX .. endX - 1 of row (firstX < endX), left to right.
template <typename Run>
inline void WalkSpan(const Gradients& g, int32_t row, int32_t firstX, int32_t endX, Run&& run) {
  int32_t x = firstX;
  double u, v;
  EvaluateTexturePoint(g, x, row, &u, &v);
  for (;;) {
    int32_t n = endX - x;
    bool last = n <= 16;
    if (!last) n = 16;
    int32_t uStart = ToFixed(u);
    int32_t vStart = ToFixed(v);
    if (n == 1) {
      run(x, 1, uStart, vStart, 0, 0);
      return;
    }
    // The last run ends on its own last pixel, so no point beyond the span
    // is evaluated.
    int32_t xe = last ? x + n - 1 : x + 16;
    double ue, ve;
    EvaluateTexturePoint(g, xe, row, &ue, &ve);
    int32_t uStep, vStep;
    if (!last) {
      uStep = WrapSub(ToFixed(ue), uStart) >> 4;
      vStep = WrapSub(ToFixed(ve), vStart) >> 4;
    } else {
      uStep = ToFixed((ue - u) / (n - 1));
      vStep = ToFixed((ve - v) / (n - 1));
    }
    if (uStep < 0) uStep += 1;
    if (vStep < 0) vStep += 1;
    run(x, n, uStart, vStart, uStep, vStep);
    if (last) return;
    x += 16;
    u = ue;
    v = ve;
  }
}
