#include "texture/span.h"

#include <vector>

#include "common/fixed.h"
#include "texture/gradients.h"
#include "texture/span_runs.h"
#include "texture/span_walk.h"

namespace {
uint8_t* screenBase = nullptr;
int32_t screenWidth = 0;
int32_t screenRowTable[ScreenRowTableSize];

uint8_t* texelBase = nullptr;
int32_t textureWidth = 0;
int32_t uMask = 0;
int32_t vMask = 0;
int32_t surfaceFromCache = 0;
uint64_t pixelsWritten = 0;
// Entry r + 1 holds row r's offset, for r from -1 to the height it was
// built for.
std::vector<int32_t> textureRowTable(258, 0);
int32_t tableWidth = 0;
int32_t tableHeight = 0;

RunSource CurrentSource() {
  return {texelBase, textureRowTable.data() + 1, textureWidth, vMask + 1, uMask, vMask
#if defined(__SSE2__)
          , MakeLitLanes(textureWidth, vMask + 1)
#endif
  };
}
}  // namespace

void SetScreenBuffer(uint8_t* buffer, int32_t rowWidth) {
  screenBase = buffer;
  if (rowWidth == screenWidth) return;
  screenWidth = rowWidth;
  for (int32_t r = 0; r < ScreenRowTableSize; ++r) screenRowTable[r] = r * rowWidth;
}

uint8_t* ScreenBuffer() { return screenBase; }

void SetTextureView(const TextureView& view) {
  texelBase = view.texels;
  uMask = view.width - 1;
  textureWidth = view.width;
  vMask = view.height - 1;
  // Lit surfaces find their rows by multiplication; only a texture's own
  // level reads the row table, which is rebuilt when its size changes.
  if (surfaceFromCache || (view.width == tableWidth && view.height == tableHeight)) return;
  tableWidth = view.width;
  tableHeight = view.height;
  // Sized for the tallest view drawn so far: a texture drawn from its own
  // level may be taller than a lit surface's 256 rows.
  if (static_cast<size_t>(view.height) + 2 > textureRowTable.size()) {
    textureRowTable.resize(static_cast<size_t>(view.height) + 2);
  }
  int32_t* rows = textureRowTable.data() + 1;
  for (int32_t r = 0; r < view.height; ++r) rows[r] = r * view.width;
  rows[-1] = rows[0];
  rows[view.height] = rows[view.height - 1];
}

void SetSurfaceFromCache(bool fromCache) { surfaceFromCache = fromCache ? 1 : 0; }

bool SurfaceFromCache() { return surfaceFromCache != 0; }

void DrawSpanRun(int32_t count, uint8_t* destination, int32_t u, int32_t v, int32_t uStep,
                 int32_t vStep) {
  RunSource source = CurrentSource();
  if (surfaceFromCache) {
    LitRun(count, destination, source, u, v, uStep, vStep);
  } else {
    TextureRun(count, destination, source, u, v, uStep, vStep);
  }
}

uint64_t& PixelsWritten() { return pixelsWritten; }

void DrawSpan(int32_t row, int32_t firstX, int32_t endX) {
  const SpanRow span{row, firstX, endX};
  DrawSpans(&span, 1);
}

namespace {
// The runs of a polygon's evaluated spans, each filled by Fill.
template <void (*Fill)(int32_t, uint8_t*, const RunSource&, int32_t, int32_t, int32_t, int32_t)>
void FillSpans(const SpanRow* spans, const SpanPlan* plans, int32_t count, const SpanPoints& points,
               const RunSource& source) {
  int32_t at = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* line = screenBase + screenRowTable[spans[i].row];
    WalkSpanRuns(points, at, spans[i].firstX, plans[i],
                 [line, &source](int32_t x, int32_t n, int32_t u, int32_t v, int32_t du, int32_t dv) {
                   Fill(n, line + x, source, u, v, du, dv);
                 });
    at += plans[i].points;
  }
}
}  // namespace

void DrawSpans(const SpanRow* spans, int32_t count) {
  // Every span's points, listed and evaluated in one pass.
  constexpr int32_t Capacity = ScanRows * MaxSpanPoints;
  static double us[Capacity], vs[Capacity];
  static int32_t xs[Capacity], ys[Capacity], fixedUs[Capacity], fixedVs[Capacity];
  SpanPlan plans[ScanRows];
  int32_t points = 0;
  int32_t pixels = 0;
  for (int32_t i = 0; i < count; ++i) {
    plans[i] = PlanSpan(spans[i].firstX, spans[i].endX);
    ListSpanPoints(spans[i].row, spans[i].firstX, plans[i], xs, ys, points);
    points += plans[i].points;
    pixels += spans[i].endX - spans[i].firstX;
  }
  pixelsWritten += static_cast<uint64_t>(pixels);
  // A local copy: the pixel stores may not alias it.
  const Gradients g = CurrentGradients();
  const SpanPoints evaluated{us, vs, fixedUs, fixedVs};
  EvaluatePoints(g, xs, ys, points, evaluated);
  const RunSource source = CurrentSource();
  if (surfaceFromCache) {
    FillSpans<LitRun>(spans, plans, count, evaluated, source);
  } else {
    FillSpans<TextureRun>(spans, plans, count, evaluated, source);
  }
}

int32_t TextureRowTableAt(int32_t r) { return textureRowTable[static_cast<size_t>(r + 1)]; }

int32_t ScreenRowTableAt(int32_t r) { return screenRowTable[r]; }
