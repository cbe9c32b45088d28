/*
 * Evaluates texture coordinates and run steps for many spans at once, eight lanes at a time. The
 * always-inlined bodies are written once and compiled again inside a wrapper for each vector
 * width; the plain entry points pick the widest one the processor supports on their first call and
 * keep it, while those ending in "In" run a width the caller names. Work goes in whole vectors, so
 * lists must have room up to the next multiple of eight. For long spans, EvaluateSpanPoints has to
 * run before ComputeLastRunSteps, whose inputs are taken from its results.
 */
#include "texture/span_points.h"

#include <cstring>

#include "common/fixed.h"

// The helpers below take and return 64-byte vectors but are always inlined
// into the functions of each width, so no call passes one: the warning that
// their calling convention would differ between widths does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {
// Eight lanes whatever the target: a compiler lowers them to the vectors it
// has (one AVX-512 register, two AVX2 ones, four SSE2 ones).
typedef double Doubles __attribute__((vector_size(8 * SpanPointLanes)));
// As wide as Doubles, so a cast between the two reinterprets the bits of each lane.
typedef int64_t Longs __attribute__((vector_size(8 * SpanPointLanes)));
typedef int32_t Ints __attribute__((vector_size(4 * SpanPointLanes)));

// Copies through memcpy because the lists are aligned only for their elements; dereferencing a
// vector pointer would promise the compiler the alignment of a whole vector.
template <typename T>
[[gnu::always_inline]] inline T Load(const void* from) {
  T value;
  std::memcpy(&value, from, sizeof value);
  return value;
}

template <typename T>
[[gnu::always_inline]] inline void Store(void* to, const T& value) {
  std::memcpy(to, &value, sizeof value);
}

// ToFixed of each lane: the low 32 bits of the sum with the magic constant.
[[gnu::always_inline]] inline Ints ToFixedLanes(Doubles a) {
  Doubles sum = a + FixedMagic;
  // The cast keeps the sum's bits as they are; the conversion then drops the upper half of each
  // lane.
  return __builtin_convertvector((Longs)sum, Ints);
}

// U and V of the points (dx, dy), in EvaluateTexturePoint's order.
[[gnu::always_inline]] inline void Evaluate(const Gradients& g, Doubles dx, Doubles dy, Doubles* u,
                                            Doubles* v) {
  Doubles nu = (dx * g.uStepX + g.uBase) + dy * g.uStepY;
  Doubles nv = (dx * g.vStepX + g.vBase) + dy * g.vStepY;
  Doubles q = (dx * g.qStepX + g.qBase) + dy * g.qStepY;
  // One division serves both coordinates: nu = 6 and q = 0.5 give z = 2 and u = 12. A padding lane
  // where q is 0 yields an infinity or a NaN, which does no harm as its results are not used.
  Doubles z = 1 / q;
  *u = nu * z;
  *v = nv * z;
}

// A step: ToFixed of the quotient, a negative one gaining 1 (subtracting
// the sign, -1 or 0).
[[gnu::always_inline]] inline Ints StepLanes(Doubles difference, Doubles divisors) {
  Ints step = ToFixedLanes(difference / divisors);
  // A difference of -1.5 over 3 pixels gives -32768, which becomes -32767; after three steps the
  // coordinate is 3 units short of the far end instead of on it. Steps of zero or more are
  // unchanged.
  return step - (step >> 31);
}

// Rounds the count up to whole vectors: 9 points take two passes, which also read and write lanes
// 9 to 15. A count of 0 touches nothing.
[[gnu::always_inline]] inline void EvaluateBody(const Gradients& g, const int32_t* xs, const int32_t* ys,
                                                int32_t count, const SpanPoints& out) {
  for (int32_t k = 0; k < count; k += SpanPointLanes) {
    Doubles u, v;
    Evaluate(g, __builtin_convertvector(Load<Ints>(xs + k), Doubles),
             __builtin_convertvector(Load<Ints>(ys + k), Doubles), &u, &v);
    // Both forms are stored: full runs step between the fixed values, while the last run's step is
    // worked out from the doubles.
    Store(out.u + k, u);
    Store(out.v + k, v);
    Store(out.fixedU + k, ToFixedLanes(u));
    Store(out.fixedV + k, ToFixedLanes(v));
  }
}

[[gnu::always_inline]] inline void ShortSpansBody(const Gradients& g, const ShortSpans& s,
                                                  int32_t count) {
  for (int32_t i = 0; i < count; i += SpanPointLanes) {
    Doubles dy = __builtin_convertvector(Load<Ints>(s.ys + i), Doubles);
    Doubles u0, v0, u1, v1;
    Evaluate(g, __builtin_convertvector(Load<Ints>(s.firstXs + i), Doubles), dy, &u0, &v0);
    Evaluate(g, __builtin_convertvector(Load<Ints>(s.lastXs + i), Doubles), dy, &u1, &v1);
    Doubles divisors = Load<Doubles>(s.divisors + i);
    Store(s.fixedU + i, ToFixedLanes(u0));
    Store(s.fixedV + i, ToFixedLanes(v0));
    Store(s.uSteps + i, StepLanes(u1 - u0, divisors));
    Store(s.vSteps + i, StepLanes(v1 - v0, divisors));
  }
}

// Divides by the length less one, as the caller has listed it. The caller puts 1 in place of 0 for
// one-pixel runs and in the padding lanes, so no lane divides by zero.
[[gnu::always_inline]] inline void LastRunBody(const LastRuns& r, int32_t count) {
  for (int32_t i = 0; i < count; i += SpanPointLanes) {
    Doubles divisors = Load<Doubles>(r.divisors + i);
    Store(r.uSteps + i, StepLanes(Load<Doubles>(r.u1 + i) - Load<Doubles>(r.u0 + i), divisors));
    Store(r.vSteps + i, StepLanes(Load<Doubles>(r.v1 + i) - Load<Doubles>(r.v0 + i), divisors));
  }
}

void EvaluateBaseline(const Gradients& g, const int32_t* xs, const int32_t* ys, int32_t count,
                      const SpanPoints& out) {
  EvaluateBody(g, xs, ys, count, out);
}
void LastRunsBaseline(const LastRuns& runs, int32_t count) { LastRunBody(runs, count); }
void ShortSpansBaseline(const Gradients& g, const ShortSpans& spans, int32_t count) {
  ShortSpansBody(g, spans, count);
}

#if defined(__x86_64__) || defined(__i386__)
#define VANTRY_WIDE_POINTS 1
// The attribute allows AVX2 instructions in this function alone, and the inlined body is compiled
// for them here. It may be called only where Available has confirmed the width; elsewhere it could
// stop on an illegal instruction.
__attribute__((target("avx2"))) void EvaluateAvx2(const Gradients& g, const int32_t* xs,
                                                 const int32_t* ys, int32_t count,
                                                 const SpanPoints& out) {
  EvaluateBody(g, xs, ys, count, out);
}
__attribute__((target("avx2"))) void LastRunsAvx2(const LastRuns& runs, int32_t count) {
  LastRunBody(runs, count);
}
__attribute__((target("avx2"))) void ShortSpansAvx2(const Gradients& g, const ShortSpans& spans,
                                                   int32_t count) {
  ShortSpansBody(g, spans, count);
}
// Needs the same feature that Available asks about; the two must change together.
__attribute__((target("avx512f"))) void EvaluateAvx512(const Gradients& g, const int32_t* xs,
                                                      const int32_t* ys, int32_t count,
                                                      const SpanPoints& out) {
  EvaluateBody(g, xs, ys, count, out);
}
__attribute__((target("avx512f"))) void LastRunsAvx512(const LastRuns& runs, int32_t count) {
  LastRunBody(runs, count);
}
__attribute__((target("avx512f"))) void ShortSpansAvx512(const Gradients& g, const ShortSpans& spans,
                                                        int32_t count) {
  ShortSpansBody(g, spans, count);
}
#endif

bool Available(PointWidth width) {
#ifdef VANTRY_WIDE_POINTS
  // Fills in the processor data that the checks below read; repeating it is harmless.
  __builtin_cpu_init();
  switch (width) {
    case PointWidth::Avx512: return __builtin_cpu_supports("avx512f");
    case PointWidth::Avx2: return __builtin_cpu_supports("avx2");
    case PointWidth::Baseline: return true;
  }
  return false;
#else
  return width == PointWidth::Baseline;
#endif
}

// Tries the widest first, since a processor with AVX-512 reports AVX2 as well.
PointWidth Widest() {
  if (Available(PointWidth::Avx512)) return PointWidth::Avx512;
  if (Available(PointWidth::Avx2)) return PointWidth::Avx2;
  return PointWidth::Baseline;
}

using EvaluateFunction = void (*)(const Gradients&, const int32_t*, const int32_t*, int32_t,
                                  const SpanPoints&);
using LastRunsFunction = void (*)(const LastRuns&, int32_t);
using ShortSpansFunction = void (*)(const Gradients&, const ShortSpans&, int32_t);

// Does not check the processor: the width must come from SpanPointWidth or have passed Available.
// In a build without the wide versions, any width gets the baseline.
ShortSpansFunction ShortSpansFor(PointWidth width) {
#ifdef VANTRY_WIDE_POINTS
  if (width == PointWidth::Avx512) return ShortSpansAvx512;
  if (width == PointWidth::Avx2) return ShortSpansAvx2;
#endif
  (void)width;
  return ShortSpansBaseline;
}

EvaluateFunction EvaluateFor(PointWidth width) {
#ifdef VANTRY_WIDE_POINTS
  if (width == PointWidth::Avx512) return EvaluateAvx512;
  if (width == PointWidth::Avx2) return EvaluateAvx2;
#endif
  (void)width;
  return EvaluateBaseline;
}

LastRunsFunction LastRunsFor(PointWidth width) {
#ifdef VANTRY_WIDE_POINTS
  if (width == PointWidth::Avx512) return LastRunsAvx512;
  if (width == PointWidth::Avx2) return LastRunsAvx2;
#endif
  (void)width;
  return LastRunsBaseline;
}
}  // namespace

// The processor is asked once; initialising a local static is safe when several threads arrive
// together.
PointWidth SpanPointWidth() {
  static const PointWidth width = Widest();
  return width;
}

const char* PointWidthName(PointWidth width) {
  switch (width) {
    case PointWidth::Avx512: return "AVX-512";
    case PointWidth::Avx2: return "AVX2";
    case PointWidth::Baseline: break;
  }
  return "baseline";
}

// The function is chosen on the first call, so later calls cost no more than an indirect call and
// the static's guard.
void EvaluateSpanPoints(const Gradients& g, const int32_t* xs, const int32_t* ys, int32_t count,
                        const SpanPoints& out) {
  static const EvaluateFunction evaluate = EvaluateFor(SpanPointWidth());
  evaluate(g, xs, ys, count, out);
}

void ComputeLastRunSteps(const LastRuns& runs, int32_t count) {
  static const LastRunsFunction compute = LastRunsFor(SpanPointWidth());
  compute(runs, count);
}

void EvaluateShortSpans(const Gradients& g, const ShortSpans& spans, int32_t count) {
  static const ShortSpansFunction evaluate = ShortSpansFor(SpanPointWidth());
  evaluate(g, spans, count);
}

// Returns false and leaves the outputs untouched if the processor lacks the width.
bool EvaluateShortSpansIn(PointWidth width, const Gradients& g, const ShortSpans& spans, int32_t count) {
  if (!Available(width)) return false;
  ShortSpansFor(width)(g, spans, count);
  return true;
}

bool EvaluateSpanPointsIn(PointWidth width, const Gradients& g, const int32_t* xs, const int32_t* ys,
                          int32_t count, const SpanPoints& out) {
  if (!Available(width)) return false;
  EvaluateFor(width)(g, xs, ys, count, out);
  return true;
}

bool ComputeLastRunStepsIn(PointWidth width, const LastRuns& runs, int32_t count) {
  if (!Available(width)) return false;
  LastRunsFor(width)(runs, count);
  return true;
}
