#include "texture/span.h"

#include <cstddef>

#include "common/fixed.h"
#include "texture/ripple.h"
#include "texture/span_runs.h"

namespace {
RunSource MakeRunSource(const SpanSource& source) {
  return {source.texels, source.width, source.height, source.width - 1, source.height - 1
#if defined(__SSE2__)
          , MakeLitLanes(source.width, source.height)
#endif
          , source.kind == SpanSourceKind::Liquid ? RippleTable() : nullptr, source.motion[0],
          source.motion[1]};
}

// The steps of each span's last run, all worked out together, many to a
// vector. A last run of one pixel gets steps that nothing reads: it is
// divided by 1 instead of 0.
void LastRunStepsOfSpans(SpanScratch* s, int32_t count, const SpanPoints& p) {
  for (int32_t i = 0; i < count; ++i) {
    int32_t n = s->plans[i].lastCount;
    int32_t k = s->firstPoints[i] + s->plans[i].fullRuns;
    s->lastU0[i] = p.u[k];
    s->lastU1[i] = p.u[k + 1];
    s->lastV0[i] = p.v[k];
    s->lastV1[i] = p.v[k + 1];
    s->lastDivisors[i] = n == 1 ? 1 : n - 1;
  }
  for (int32_t i = count; i < PaddedCount(count); ++i) {
    s->lastU0[i] = s->lastU1[i] = s->lastV0[i] = s->lastV1[i] = 0;
    s->lastDivisors[i] = 1;
  }
  ComputeLastRunSteps({s->lastU0, s->lastU1, s->lastV0, s->lastV1, s->lastDivisors, s->uSteps, s->vSteps},
                      count);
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

template <RunFunction Fill>
void FillShortSpans(const SpanTarget& target, const SpanScratch& s, int32_t count,
                    const RunSource& source) {
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* line = target.pixels + static_cast<ptrdiff_t>(s.shortYs[i]) * target.pitch + s.shortFirstXs[i];
    Fill(s.shortLastXs[i] - s.shortFirstXs[i] + 1, line, source, s.shortFixedU[i], s.shortFixedV[i],
         s.shortUSteps[i], s.shortVSteps[i]);
  }
}

// Fills with the run function of the source: a texture's level, or a lit
// surface with offsets of 16 or of 32 bits.
#define VANTRY_FILL_FOR(source, call)                                           \
  do {                                                                          \
    if ((source).kind == SpanSourceKind::TextureLevel) {                        \
      call(TextureRun);                                                         \
    } else if ((source).kind == SpanSourceKind::Liquid) {                       \
      call(LiquidRun);                                                          \
    } else if (static_cast<int64_t>((source).width) * (source).height > 65536) { \
      call(LitRun<true>);                                                       \
    } else {                                                                    \
      call(LitRun<false>);                                                      \
    }                                                                           \
  } while (0)

// A chunk of the spans of more than 16 pixels: at most SpanChunkSpans spans
// whose points fit the scratch.
void DrawLongChunk(const SpanTarget& target, const SpanSource& source, const RunSource& run,
                   const Gradients& g, int32_t count, int32_t listed, SpanScratch* s) {
  const SpanPoints evaluated{s->us, s->vs, s->fixedUs, s->fixedVs};
  // The lanes past the last point are evaluated too, from zeros.
  for (int32_t k = listed; k < PaddedCount(listed + 1); ++k) s->xs[k] = s->ys[k] = 0;
  EvaluateSpanPoints(g, s->xs, s->ys, listed + 1, evaluated);
  LastRunStepsOfSpans(s, count, evaluated);
#define VANTRY_FILL_LONG(Fill) FillSpans<Fill>(target, s->longSpans, *s, count, evaluated, run)
  VANTRY_FILL_FOR(source, VANTRY_FILL_LONG);
#undef VANTRY_FILL_LONG
}

// A chunk of spans of at most 16 pixels, listed: both ends of each
// evaluated and its steps worked out in one pass.
void DrawShortChunk(const SpanTarget& target, const SpanSource& source, const RunSource& run,
                    const Gradients& g, int32_t count, SpanScratch* s) {
  // The lanes past the last span (up to a whole vector of them, stored
  // without a loop that depends on the count) repeat the first one; they are
  // evaluated and not used.
#if defined(__SSE2__)
  static_assert(SpanPointLanes == 8, "two vectors of four ints, four of two doubles");
  const auto repeat = [count](int32_t* list) {
    const __m128i first = _mm_set1_epi32(list[0]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(list + count), first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(list + count + 4), first);
  };
  repeat(s->shortFirstXs);
  repeat(s->shortLastXs);
  repeat(s->shortYs);
  const __m128d divisor = _mm_set1_pd(s->shortDivisors[0]);
  for (int32_t j = 0; j < SpanPointLanes; j += 2) _mm_storeu_pd(s->shortDivisors + count + j, divisor);
#else
  for (int32_t j = 0; j < SpanPointLanes; ++j) {
    s->shortFirstXs[count + j] = s->shortFirstXs[0];
    s->shortLastXs[count + j] = s->shortLastXs[0];
    s->shortYs[count + j] = s->shortYs[0];
    s->shortDivisors[count + j] = s->shortDivisors[0];
  }
#endif
  EvaluateShortSpans(g,
                     {s->shortFirstXs, s->shortLastXs, s->shortYs, s->shortDivisors, s->shortFixedU,
                      s->shortFixedV, s->shortUSteps, s->shortVSteps},
                     count);
#define VANTRY_FILL_SHORT(Fill) FillShortSpans<Fill>(target, *s, count, run)
  VANTRY_FILL_FOR(source, VANTRY_FILL_SHORT);
#undef VANTRY_FILL_SHORT
}
}  // namespace

void DrawSpanRun(const SpanSource& source, int32_t count, uint8_t* destination, int32_t u, int32_t v,
                 int32_t uStep, int32_t vStep) {
  RunSource run = MakeRunSource(source);
  if (source.kind == SpanSourceKind::TextureLevel) {
    TextureRun(count, destination, run, u, v, uStep, vStep);
  } else if (source.kind == SpanSourceKind::Liquid) {
    LiquidRun(count, destination, run, u, v, uStep, vStep);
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
  // The spans of one face share no pixel, so they may be drawn in any order:
  // short ones (a single run) and long ones apart, each kind in chunks.
  int32_t shorts = 0;
  int32_t longs = 0;
  int32_t listed = 0;  // the long chunk's points
  for (int32_t i = 0; i < count; ++i) {
    const SpanRow& span = spans[i];
    int32_t length = span.endX - span.firstX;
    pixels += length;
    if (length <= 16) {
      scratch->shortFirstXs[shorts] = span.firstX;
      scratch->shortLastXs[shorts] = span.endX - 1;
      scratch->shortYs[shorts] = span.row;
      scratch->shortDivisors[shorts] = length == 1 ? 1 : length - 1;
      if (++shorts == SpanChunkSpans) {
        DrawShortChunk(target, source, run, g, shorts, scratch);
        shorts = 0;
      }
      continue;
    }
    SpanPlan plan = PlanSpan(span.firstX, span.endX);
    if (longs == SpanChunkSpans || listed + plan.points > SpanPointCapacity) {
      DrawLongChunk(target, source, run, g, longs, listed, scratch);
      longs = 0;
      listed = 0;
    }
    scratch->longSpans[longs] = span;
    scratch->plans[longs] = plan;
    scratch->firstPoints[longs] = listed;
    ListSpanPoints(span.row, span.firstX, plan, scratch->xs, scratch->ys, listed);
    listed += plan.points;
    ++longs;
  }
  if (shorts > 0) DrawShortChunk(target, source, run, g, shorts, scratch);
  if (longs > 0) DrawLongChunk(target, source, run, g, longs, listed, scratch);
  return pixels;
}
