#include "view/scan.h"

#include <algorithm>

#include "common/fixed.h"

namespace {
EdgeTableRow edgeTable[ScanRows];

int32_t ClampColumn(int32_t x) { return std::clamp(x, int32_t{0}, ScanColumns); }
}  // namespace

const EdgeTableRow& EdgeTableAt(int32_t r) { return edgeTable[r]; }

void WalkEdge(const ViewVertex* a, const ViewVertex* b) {
  if (a->screenY == b->screenY) return;  // a level edge adds nothing
  bool rising = a->screenY < b->screenY;
  if (!rising) std::swap(a, b);  // a is now the upper end
  int32_t slope = ToNearestInt(static_cast<double>(WrapSub(b->screenX, a->screenX)) * 65536.0 /
                               static_cast<double>(WrapSub(b->screenY, a->screenY)));
  int32_t top = FixedCeil(a->screenY);
  int32_t bottom = FixedCeil(b->screenY);
  int32_t toRowCentre = WrapSub(WrapMul(top, 65536), a->screenY);
  int32_t x = WrapAdd(a->screenX,
                      ToNearestInt(static_cast<double>(toRowCentre) * slope * (1.0 / 65536)));
  int32_t first = std::max(top, int32_t{0});
  int32_t end = std::min(bottom, ScanRows);
  // An edge wholly below the screen covers no row; its first row would not
  // even be a place in the table to point at.
  if (first >= end) return;
  x = WrapAdd(x, WrapMul(first - top, slope));
  EdgeTableRow* row = edgeTable + first;
  if (rising) {
    for (int32_t r = first; r < end; ++r, ++row) {
      row->risingX = x;
      x = WrapAdd(x, slope);
    }
  } else {
    for (int32_t r = first; r < end; ++r, ++row) {
      row->fallingX = x;
      x = WrapAdd(x, slope);
    }
  }
}

int32_t ScanPolygonSpans(int32_t n, ViewVertex* const* list, SpanRow* spans) {
  int32_t ymin = list[0]->screenY;
  int32_t ymax = ymin;
  for (int32_t i = 1; i < n; ++i) {
    int32_t y = list[i]->screenY;
    if (y < ymin) {
      ymin = y;
    } else if (y > ymax) {
      ymax = y;
    }
  }
  int32_t prev = n - 1;
  for (int32_t i = 0; i < n; ++i) {
    WalkEdge(list[i], list[prev]);
    prev = i;
  }
  int32_t first = std::max(FixedCeil(ymin), int32_t{0});
  int32_t end = std::min(FixedCeil(ymax), ScanRows);
  int32_t count = 0;
  for (int32_t r = first; r < end; ++r) {
    int32_t firstX = ClampColumn(FixedCeil(edgeTable[r].risingX));
    int32_t endX = ClampColumn(FixedCeil(edgeTable[r].fallingX));
    // Written unconditionally, kept when not empty: no branch to mispredict.
    spans[count] = {r, firstX, endX};
    count += firstX < endX ? 1 : 0;
  }
  return count;
}

void ScanPolygon(int32_t n, ViewVertex* const* list, SpanFunction drawSpan) {
  SpanRow spans[ScanRows];
  int32_t count = ScanPolygonSpans(n, list, spans);
  for (int32_t i = 0; i < count; ++i) drawSpan(spans[i].row, spans[i].firstX, spans[i].endX);
}
