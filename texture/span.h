// Perspective-correct span drawing. The texture coordinates are computed
// exactly (one division) at a span's first pixel, after every 16 pixels and
// at its last pixel, and stepped linearly in 16.16 in between. Texels come
// from the span source: a lit surface from the cache, read with its edges
// extended, a texture's own mip level, read with wrap-around masks, or a
// liquid's level, read with wrap-around and a ripple. Sky spans have a
// drawing of their own (texture/sky.h).
//
// Everything a call reads and writes is passed to it (target, source,
// gradients, working storage), so separate threads can draw separate rows
// of one frame at the same time.
#pragma once

#include <cstdint>

#include "texture/gradients.h"
#include "texture/span_walk.h"
#include "view/scan.h"

struct TextureView {
  uint8_t* texels;  // row 0; rows follow without gaps
  int32_t width;
  int32_t height;
};

// What a face's spans read their texels from.
enum class SpanSourceKind : uint8_t {
  LitSurface,    // a lit surface: rows and columns outside it read its edges
  TextureLevel,  // a texture's own mip level, unlit: rows and columns wrap
  Liquid,        // a liquid's level, as shown: rows and columns wrap, with a ripple
  Sky,           // a SkyTexture (texture/sky.h), drawn by DrawSkySpans
};

struct SpanSource {
  SpanSourceKind kind;
  const uint8_t* texels;
  int32_t width;
  int32_t height;
  // Liquid: the ripple's phase (0..255) and the mip level; sky: the near
  // and the far layer's drift (texture/sky.h). Unused otherwise.
  int32_t motion[2] = {0, 0};
};

inline SpanSource MakeSpanSource(SpanSourceKind kind, const TextureView& view) {
  return {kind, view.texels, view.width, view.height, {0, 0}};
}

// Where spans are written: row r of the frame starts at pixels + r x pitch.
struct SpanTarget {
  uint8_t* pixels;
  int32_t pitch;
};

// The evaluation points one call of DrawSpans works on at a time (at least
// the points of the widest span), and the spans.
inline constexpr int32_t SpanPointCapacity = 1024;
inline constexpr int32_t SpanChunkSpans = 256;

// DrawSpans' working storage; each thread that draws has its own. Lists
// have room for their counts rounded up to whole vectors (span_points.h).
struct SpanScratch {
  static constexpr int32_t Points = PaddedCount(SpanPointCapacity + 1);
  static constexpr int32_t Spans = PaddedCount(SpanChunkSpans);
  int32_t xs[Points];
  int32_t ys[Points];
  double us[Points];  // one more than the points: a last run of one pixel reads past its point
  double vs[Points];
  int32_t fixedUs[Points];
  int32_t fixedVs[Points];
  SpanPlan plans[Spans];
  int32_t firstPoints[Spans];
  // Each span's last run: its ends' coordinates, its length less one, its steps.
  double lastU0[Spans];
  double lastU1[Spans];
  double lastV0[Spans];
  double lastV1[Spans];
  double lastDivisors[Spans];
  int32_t uSteps[Spans];
  int32_t vSteps[Spans];
  SpanRow longSpans[SpanChunkSpans];  // the spans of more than 16 pixels, gathered
  // The spans of at most 16 pixels: one run each, both ends evaluated at
  // once. The lists of what is evaluated have room for a vector past a full chunk.
  int32_t shortFirstXs[Spans + SpanPointLanes];
  int32_t shortLastXs[Spans + SpanPointLanes];
  int32_t shortYs[Spans + SpanPointLanes];
  double shortDivisors[Spans + SpanPointLanes];
  int32_t shortFixedU[Spans];
  int32_t shortFixedV[Spans];
  int32_t shortUSteps[Spans];
  int32_t shortVSteps[Spans];
};

// Draws spans of one face (rows within the target, firstX < endX each), as
// the spans would be drawn one by one; their points are evaluated together,
// which hides the divisions' latency. Returns the pixels written.
int64_t DrawSpans(const SpanTarget& target, const SpanSource& source, const Gradients& gradients,
                  const SpanRow* spans, int32_t count, SpanScratch* scratch);

// Writes count texels of the source at destination, stepping the 16.16
// coordinates.
void DrawSpanRun(const SpanSource& source, int32_t count, uint8_t* destination, int32_t u, int32_t v,
                 int32_t uStep, int32_t vStep);
