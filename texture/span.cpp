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
constexpr int32_t PointCapacity = ScanRows * MaxSpanPoints;

// The evaluation points of the spans being drawn and their values.
struct PolygonPoints {
  int32_t xs[PointCapacity];
  int32_t ys[PointCapacity];
  double us[PointCapacity + 1];  // one more: see LastRunStepsOfSpans
  double vs[PointCapacity + 1];
  int32_t fixedUs[PointCapacity];
  int32_t fixedVs[PointCapacity];
};
PolygonPoints points;

// The steps of each span's last run, all worked out before any is used, so
// that their divisions do not wait for one another. A last run of one pixel
// gets steps that nothing reads: it is divided by 1 instead of 0.
void LastRunStepsOfSpans(const SpanPlan* plans, const int32_t* firstPoints, int32_t count,
                         const SpanPoints& p, int32_t* uSteps, int32_t* vSteps) {
  for (int32_t i = 0; i < count; ++i) {
    int32_t n = plans[i].lastCount;
    int32_t k = firstPoints[i] + plans[i].fullRuns;
    LastRunSteps(p.u[k], p.v[k], p.u[k + 1], p.v[k + 1], n + (n == 1 ? 1 : 0), &uSteps[i],
                 &vSteps[i]);
  }
}

// Fills the runs of the evaluated spans: full runs of 16 stepping to the next
// run's start, then each span's last run.
template <void (*Fill)(int32_t, uint8_t*, const RunSource&, int32_t, int32_t, int32_t, int32_t)>
void FillSpans(const SpanRow* spans, const SpanPlan* plans, const int32_t* firstPoints,
               const int32_t* uSteps, const int32_t* vSteps, int32_t count, const SpanPoints& p,
               const RunSource& source) {
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* line = screenBase + screenRowTable[spans[i].row] + spans[i].firstX;
    const int32_t* fixedU = p.fixedU + firstPoints[i];
    const int32_t* fixedV = p.fixedV + firstPoints[i];
    const int32_t full = plans[i].fullRuns;
    for (int32_t k = 0; k < full; ++k, line += 16) {
      Fill(16, line, source, fixedU[k], fixedV[k], RunStep(fixedU[k + 1], fixedU[k]),
           RunStep(fixedV[k + 1], fixedV[k]));
    }
    // A one-pixel run reads only its first texel, whatever its steps.
    Fill(plans[i].lastCount, line, source, fixedU[full], fixedV[full], uSteps[i], vSteps[i]);
  }
}
}  // namespace

void DrawSpans(const SpanRow* spans, int32_t count) {
  // Every span's points, listed and evaluated in one pass.
  SpanPlan plans[ScanRows];
  int32_t firstPoints[ScanRows];
  int32_t uSteps[ScanRows], vSteps[ScanRows];
  int32_t listed = 0;
  int32_t pixels = 0;
  for (int32_t i = 0; i < count; ++i) {
    plans[i] = PlanSpan(spans[i].firstX, spans[i].endX);
    firstPoints[i] = listed;
    ListSpanPoints(spans[i].row, spans[i].firstX, plans[i], points.xs, points.ys, listed);
    listed += plans[i].points;
    pixels += spans[i].endX - spans[i].firstX;
  }
  pixelsWritten += static_cast<uint64_t>(pixels);
  // A local copy: the pixel stores may not alias it.
  const Gradients g = CurrentGradients();
  const SpanPoints evaluated{points.us, points.vs, points.fixedUs, points.fixedVs};
  EvaluatePoints(g, points.xs, points.ys, listed, evaluated);
  LastRunStepsOfSpans(plans, firstPoints, count, evaluated, uSteps, vSteps);
  const RunSource source = CurrentSource();
  if (surfaceFromCache) {
    FillSpans<LitRun>(spans, plans, firstPoints, uSteps, vSteps, count, evaluated, source);
  } else {
    FillSpans<TextureRun>(spans, plans, firstPoints, uSteps, vSteps, count, evaluated, source);
  }
}

int32_t TextureRowTableAt(int32_t r) { return textureRowTable[static_cast<size_t>(r + 1)]; }

int32_t ScreenRowTableAt(int32_t r) { return screenRowTable[r]; }
