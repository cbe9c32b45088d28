#include "view/scan.h"

#include <algorithm>

#include "common/fixed.h"

namespace {
EdgeTableRow edgeTable[ScanRows];

int32_t ClampColumn(int32_t x) { return std::clamp(x, int32_t{0}, ScanColumns); }
}  // namespace

const EdgeTableRow& EdgeTableAt(int32_t r) { return edgeTable[r]; }

namespace {
// An edge that is not level, from its upper end down: its ends' 16.16
// coordinates and the column of the edge table it writes.
struct EdgeEnds {
  int32_t upperX, upperY, lowerX, lowerY;
  int32_t column;  // 0: risingX, 1: fallingX
};

// False for a level edge, which adds nothing. The edge runs from b to a.
bool OrderEdge(const ViewVertex* a, const ViewVertex* b, EdgeEnds* e) {
  if (a->screenY == b->screenY) return false;
  bool rising = a->screenY < b->screenY;
  if (!rising) std::swap(a, b);  // a is now the upper end
  *e = {a->screenX, a->screenY, b->screenX, b->screenY, rising ? 0 : 1};
  return true;
}

// The change of x per row, in 16.16.
int32_t EdgeSlope(const EdgeEnds& e) {
  return ToNearestInt(static_cast<double>(WrapSub(e.lowerX, e.upperX)) * 65536.0 /
                      static_cast<double>(WrapSub(e.lowerY, e.upperY)));
}

// Writes x at the centre of each row the edge covers into its column.
void WriteEdge(const EdgeEnds& e, int32_t slope) {
  int32_t top = FixedCeil(e.upperY);
  int32_t bottom = FixedCeil(e.lowerY);
  int32_t toRowCentre = WrapSub(WrapMul(top, 65536), e.upperY);
  int32_t x = WrapAdd(e.upperX,
                      ToNearestInt(static_cast<double>(toRowCentre) * slope * (1.0 / 65536)));
  int32_t first = std::max(top, int32_t{0});
  int32_t end = std::min(bottom, ScanRows);
  // An edge wholly below the screen covers no row; its first row would not
  // even be a place in the table to point at.
  if (first >= end) return;
  x = WrapAdd(x, WrapMul(first - top, slope));
  int32_t* column = &edgeTable[first].risingX + e.column;
  for (int32_t r = first; r < end; ++r, column += 2) {
    *column = x;
    x = WrapAdd(x, slope);
  }
}

// The most edges a polygon's slopes are worked out together for; a larger
// polygon (never made by the clipper) is walked edge by edge.
constexpr int32_t BatchedEdges = 64;
}  // namespace

void WalkEdge(const ViewVertex* a, const ViewVertex* b) {
  EdgeEnds e;
  if (OrderEdge(a, b, &e)) WriteEdge(e, EdgeSlope(e));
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
  if (n <= BatchedEdges) {
    // Every edge's slope first: the divisions do not wait for one another.
    EdgeEnds edges[BatchedEdges];
    int32_t slopes[BatchedEdges];
    int32_t m = 0;
    int32_t prev = n - 1;
    for (int32_t i = 0; i < n; ++i) {
      m += OrderEdge(list[i], list[prev], &edges[m]) ? 1 : 0;
      prev = i;
    }
    for (int32_t k = 0; k < m; ++k) slopes[k] = EdgeSlope(edges[k]);
    for (int32_t k = 0; k < m; ++k) WriteEdge(edges[k], slopes[k]);
  } else {
    int32_t prev = n - 1;
    for (int32_t i = 0; i < n; ++i) {
      WalkEdge(list[i], list[prev]);
      prev = i;
    }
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
