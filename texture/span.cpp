#include "texture/span.h"

#include <cstddef>

#include "common/fixed.h"
#include "texture/span_runs.h"

namespace {
RunSource MakeRunSource(const SpanSource& source) {
  return {source.texels, source.width, source.height, source.width - 1, source.height - 1
#if defined(__SSE2__)
          , MakeLitLanes(source.width, source.height)
#endif
  };
}

// The steps of each span's last run, all worked out before any is used, so
// that their divisions do not wait for one another. A last run of one pixel
// gets steps that nothing reads: it is divided by 1 instead of 0.
void LastRunStepsOfSpans(const SpanScratch& s, int32_t count, const SpanPoints& p, int32_t* uSteps,
                         int32_t* vSteps) {
  for (int32_t i = 0; i < count; ++i) {
    int32_t n = s.plans[i].lastCount;
    int32_t k = s.firstPoints[i] + s.plans[i].fullRuns;
    LastRunSteps(p.u[k], p.v[k], p.u[k + 1], p.v[k + 1], n + (n == 1 ? 1 : 0), &uSteps[i],
                 &vSteps[i]);
  }
}

using RunFunction = void (*)(int32_t, uint8_t*, const RunSource&, int32_t, int32_t, int32_t, int32_t);

// Fills the runs of the evaluated spans: full runs of 16 stepping to the next
// run's start, then each span's last run.
template <RunFunction Fill>
void FillSpans(const SpanTarget& target, const SpanRow* spans, const SpanScratch& s, int32_t count,
               const SpanPoints& p, const RunSource& source) {
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* line = target.pixels + static_cast<ptrdiff_t>(spans[i].row) * target.pitch + spans[i].firstX;
    const int32_t* fixedU = p.fixedU + s.firstPoints[i];
    const int32_t* fixedV = p.fixedV + s.firstPoints[i];
    const int32_t full = s.plans[i].fullRuns;
    for (int32_t k = 0; k < full; ++k, line += 16) {
      Fill(16, line, source, fixedU[k], fixedV[k], RunStep(fixedU[k + 1], fixedU[k]),
           RunStep(fixedV[k + 1], fixedV[k]));
    }
    // A one-pixel run reads only its first texel, whatever its steps.
    Fill(s.plans[i].lastCount, line, source, fixedU[full], fixedV[full], s.uSteps[i], s.vSteps[i]);
  }
}

// One chunk: at most SpanChunkSpans spans whose points fit the scratch.
void DrawChunk(const SpanTarget& target, const SpanSource& source, const RunSource& run,
               const Gradients& g, const SpanRow* spans, int32_t count, int32_t listed,
               SpanScratch* s) {
  const SpanPoints evaluated{s->us, s->vs, s->fixedUs, s->fixedVs};
  EvaluatePoints(g, s->xs, s->ys, listed, evaluated);
  LastRunStepsOfSpans(*s, count, evaluated, s->uSteps, s->vSteps);
  if (source.kind == SpanSourceKind::TextureLevel) {
    FillSpans<TextureRun>(target, spans, *s, count, evaluated, run);
  } else if (static_cast<int64_t>(source.width) * source.height > 65536) {
    FillSpans<LitRun<true>>(target, spans, *s, count, evaluated, run);
  } else {
    FillSpans<LitRun<false>>(target, spans, *s, count, evaluated, run);
  }
}
}  // namespace

void DrawSpanRun(const SpanSource& source, int32_t count, uint8_t* destination, int32_t u, int32_t v,
                 int32_t uStep, int32_t vStep) {
  RunSource run = MakeRunSource(source);
  if (source.kind == SpanSourceKind::TextureLevel) {
    TextureRun(count, destination, run, u, v, uStep, vStep);
  } else if (static_cast<int64_t>(source.width) * source.height > 65536) {
    LitRun<true>(count, destination, run, u, v, uStep, vStep);
  } else {
    LitRun<false>(count, destination, run, u, v, uStep, vStep);
  }
}

int64_t DrawSpans(const SpanTarget& target, const SpanSource& source, const Gradients& gradients,
                  const SpanRow* spans, int32_t count, SpanScratch* scratch) {
  // A local copy: the pixel stores may not alias it.
  const Gradients g = gradients;
  const RunSource run = MakeRunSource(source);
  int64_t pixels = 0;
  int32_t first = 0;  // the chunk's first span
  int32_t listed = 0;
  for (int32_t i = 0; i < count; ++i) {
    SpanPlan plan = PlanSpan(spans[i].firstX, spans[i].endX);
    if (i - first == SpanChunkSpans || listed + plan.points > SpanPointCapacity) {
      DrawChunk(target, source, run, g, spans + first, i - first, listed, scratch);
      first = i;
      listed = 0;
    }
    scratch->plans[i - first] = plan;
    scratch->firstPoints[i - first] = listed;
    ListSpanPoints(spans[i].row, spans[i].firstX, plan, scratch->xs, scratch->ys, listed);
    listed += plan.points;
    pixels += spans[i].endX - spans[i].firstX;
  }
  if (count > first) DrawChunk(target, source, run, g, spans + first, count - first, listed, scratch);
  return pixels;
}
