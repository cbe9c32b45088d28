/*
 * Prepares a two-layer sky texture and fills sky spans from it. PrepareSkyTexture builds the
 * SkyTexture that DrawSkySpans reads through source.texels; the drift comes in through
 * source.motion. For each span, EvaluateSkyPoint turns the directions into dome coordinates at the
 * ends of runs of up to 16 pixels, and SkyRun steps between them, choosing a layer per pixel.
 */
#include "texture/sky.h"

#include <cmath>
#include <cstddef>

#include "common/fixed.h"

void PrepareSkyTexture(SkyTexture* sky, const uint8_t* level0, const uint8_t* row) {
  for (int32_t y = 0; y < SkyLayerSize; ++y) {
    const uint8_t* texels = level0 + y * 2 * SkyLayerSize;
    for (int32_t x = 0; x < SkyLayerSize; ++x) {
      int32_t i = y * SkyLayerSize + x;
      sky->near[i] = row[texels[x]];
      // Tested on the texture's index, not on the shown texel: `row` may map index 0 to another
      // value.
      sky->nearClear[i] = texels[x] == 0 ? 1 : 0;
      sky->far[i] = row[texels[SkyLayerSize + x]];
    }
  }
}

Gradients SkyDirections(const ViewState& view, const FrameGeometry& frame) {
  const double* right = view.axes[0];
  const double* forward = view.axes[1];
  const double* up = view.axes[2];
  double perX[3], perY[3], base[3];
  for (int i = 0; i < 3; ++i) {
    perX[i] = right[i] / frame.viewScaleX;
    perY[i] = -up[i] / frame.viewScaleY;
    // The direction carried back from the view's centre to pixel (0, 0), so that at (centreX,
    // centreY) the steps cancel out and leave forward.
    base[i] = (forward[i] - frame.centreX * perX[i]) - frame.centreY * perY[i];
  }
  const double values[9] = {base[0], perX[0], perY[0], base[1], perX[1], perY[1], base[2], perX[2], perY[2]};
  return LoadGradients(values);
}

void EvaluateSkyPoint(const Gradients& g, int32_t x, int32_t y, double* u, double* v) {
  double dx = x;
  double dy = y;
  double nx = (dx * g.uStepX + g.uBase) + dy * g.uStepY;
  double ny = (dx * g.vStepX + g.vBase) + dy * g.vStepY;
  double nz = ((dx * g.qStepX + g.qBase) + dy * g.qStepY) * 3;
  // The length is at least |nx| and |ny|, so u and v stay within about 256 either way: a level ray
  // along x gives (256, 0), a vertical one (0, 0).
  double r = SkyDomeScale / std::sqrt((nx * nx + ny * ny) + nz * nz);
  *u = nx * r;
  *v = ny * r;
}

SkyDrift SkyDriftAt(uint32_t frame) {
  // Whole 16.16 units, truncated: 12 and 6 texels a second at 70 frames.
  uint64_t k = frame;
  // The product passes 32 bits from frame 5462 on, hence the 64-bit k. Narrowing the quotient
  // drops multiples of 65536 texels, whole turns of a 128-texel layer, so the sky does not jump.
  return {static_cast<int32_t>(static_cast<uint32_t>(k * 12 * 65536 / 70)),
          static_cast<int32_t>(static_cast<uint32_t>(k * 6 * 65536 / 70))};
}

namespace {
constexpr int32_t LayerMask = SkyLayerSize - 1;

inline int32_t LayerTexel(int32_t u, int32_t v) {
  // The masks wrap negative coordinates too: a u of -1 texel gives column 127.
  return (((v >> 16) & LayerMask) << 7) | ((u >> 16) & LayerMask);
}

// A run of the sky: the near layer's texel where it is not clear, else the
// far layer's.
void SkyRun(int32_t count, uint8_t* destination, const SkyTexture& sky, const SkyDrift& drift,
            int32_t u, int32_t v, int32_t uStep, int32_t vStep) {
  for (int32_t i = 0; i < count; ++i) {
    int32_t near = LayerTexel(WrapAdd(u, drift.near), WrapAdd(v, drift.near));
    destination[i] = sky.nearClear[near] ? sky.far[LayerTexel(WrapAdd(u, drift.far), WrapAdd(v, drift.far))]
                                         : sky.near[near];
    u = WrapAdd(u, uStep);
    v = WrapAdd(v, vStep);
  }
}

// A last run's step: the difference over its length less one, a negative
// step gaining 1.
inline int32_t LastStep(double from, double to, int32_t divisor) {
  int32_t step = ToFixed((to - from) / divisor);
  return step - (step >> 31);
}
}  // namespace

int64_t DrawSkySpans(const SpanTarget& target, const SpanSource& source, const Gradients& directions,
                     const SpanRow* spans, int32_t count) {
  const SkyTexture& sky = *reinterpret_cast<const SkyTexture*>(source.texels);
  const SkyDrift drift{source.motion[0], source.motion[1]};
  int64_t pixels = 0;
  for (int32_t i = 0; i < count; ++i) {
    const SpanRow& span = spans[i];
    pixels += span.endX - span.firstX;
    uint8_t* line = target.pixels + static_cast<ptrdiff_t>(span.row) * target.pitch;
    int32_t x = span.firstX;
    double u, v;
    // A span of 40 pixels is evaluated at offsets 0, 16, 32 and 39, and drawn as runs of 16, 16
    // and 8.
    EvaluateSkyPoint(directions, x, span.row, &u, &v);
    int32_t fixedU = ToFixed(u), fixedV = ToFixed(v);
    // Runs of 16 while more than 16 pixels remain, each stepping to the next
    // run's start; then the last run, stepping to its own last pixel.
    while (span.endX - x > 16) {
      double nextU, nextV;
      EvaluateSkyPoint(directions, x + 16, span.row, &nextU, &nextV);
      int32_t nextFixedU = ToFixed(nextU), nextFixedV = ToFixed(nextV);
      SkyRun(16, line + x, sky, drift, fixedU, fixedV, RunStep(nextFixedU, fixedU),
             RunStep(nextFixedV, fixedV));
      x += 16;
      // The unrounded coordinates are kept as well, because LastStep takes its difference from
      // them.
      u = nextU;
      v = nextV;
      fixedU = nextFixedU;
      fixedV = nextFixedV;
    }
    int32_t n = span.endX - x;
    // A single pixel has no step to work out, and n - 1 would divide by 0.
    if (n == 1) {
      SkyRun(1, line + x, sky, drift, fixedU, fixedV, 0, 0);
      continue;
    }
    double lastU, lastV;
    EvaluateSkyPoint(directions, x + n - 1, span.row, &lastU, &lastV);
    SkyRun(n, line + x, sky, drift, fixedU, fixedV, LastStep(u, lastU, n - 1), LastStep(v, lastV, n - 1));
  }
  return pixels;
}
