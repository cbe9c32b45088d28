#include "texture/span.h"

#include <algorithm>
#include <vector>

#include "common/fixed.h"
#include "texture/gradients.h"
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
// Entry r + 1 holds row r's offset, for r from -1 to the view's height.
std::vector<int32_t> textureRowTable(258, 0);

// A 16.16 coordinate whose texel lies on a lit surface of `size` texels:
// the nearest edge texel for one outside it.
int32_t ClampTexel(int32_t coordinate, int32_t size) {
  return std::clamp(coordinate >> 16, int32_t{0}, size - 1);
}

// Whether a run's coordinates, start + k step for k < count, all stay inside
// [0, size) texels; the run is then linear, without wrap-around.
bool RunInside(int32_t start, int32_t step, int32_t count, int32_t size) {
  int64_t end = static_cast<int64_t>(start) + static_cast<int64_t>(step) * (count - 1);
  int64_t limit = static_cast<int64_t>(size) << 16;
  return start >= 0 && start < limit && end >= 0 && end < limit;
}

void DrawLitRun(int32_t count, uint8_t* destination, int32_t u, int32_t v, int32_t uStep,
                int32_t vStep) {
  const int32_t* rows = textureRowTable.data() + 1;
  int32_t height = vMask + 1;
  if (RunInside(u, uStep, count, textureWidth) && RunInside(v, vStep, count, height)) {
    for (int32_t i = 0; i < count; ++i) {
      destination[i] = texelBase[rows[v >> 16] + (u >> 16)];
      u = WrapAdd(u, uStep);
      v = WrapAdd(v, vStep);
    }
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    destination[i] = texelBase[rows[ClampTexel(v, height)] + ClampTexel(u, textureWidth)];
    u = WrapAdd(u, uStep);
    v = WrapAdd(v, vStep);
  }
}

void DrawTextureRun(int32_t count, uint8_t* destination, int32_t u, int32_t v, int32_t uStep,
                    int32_t vStep) {
  const int32_t* rows = textureRowTable.data() + 1;
  for (int32_t i = 0; i < count; ++i) {
    destination[i] = texelBase[rows[(v >> 16) & vMask] + ((u >> 16) & uMask)];
    u = WrapAdd(u, uStep);
    v = WrapAdd(v, vStep);
  }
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
  if (view.width == textureWidth && view.height - 1 == vMask) return;
  textureWidth = view.width;
  vMask = view.height - 1;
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
  if (surfaceFromCache) {
    DrawLitRun(count, destination, u, v, uStep, vStep);
  } else {
    DrawTextureRun(count, destination, u, v, uStep, vStep);
  }
}

uint64_t& PixelsWritten() { return pixelsWritten; }

void DrawSpan(int32_t row, int32_t firstX, int32_t endX) {
  pixelsWritten += static_cast<uint64_t>(endX - firstX);
  uint8_t* line = screenBase + screenRowTable[row];
  WalkSpan(CurrentGradients(), row, firstX, endX,
           [line](int32_t x, int32_t count, int32_t u, int32_t v, int32_t uStep, int32_t vStep) {
             DrawSpanRun(count, line + x, u, v, uStep, vStep);
           });
}

int32_t TextureRowTableAt(int32_t r) { return textureRowTable[static_cast<size_t>(r + 1)]; }

int32_t ScreenRowTableAt(int32_t r) { return screenRowTable[r]; }
