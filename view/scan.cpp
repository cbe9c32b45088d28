#include "view/scan.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/fixed.h"

namespace {
// The edge table, one array per column, so that consecutive rows of a column
// are consecutive values; each has room for a whole vector past the last row.
constexpr int32_t TableRows = ScanRows + 4;
int32_t risingColumn[TableRows];
int32_t fallingColumn[TableRows];

int32_t ClampColumn(int32_t x) { return std::clamp(x, int32_t{0}, ScanColumns); }

// An edge that is not level, from its upper end down: its ends' 16.16
// coordinates and the column of the edge table it writes.
struct EdgeEnds {
  int32_t upperX, upperY, lowerX, lowerY;
  int32_t* column;
};

// False for a level edge, which adds nothing. The edge runs from b to a.
bool OrderEdge(const ViewVertex* a, const ViewVertex* b, EdgeEnds* e) {
  if (a->screenY == b->screenY) return false;
  bool rising = a->screenY < b->screenY;
  if (!rising) std::swap(a, b);  // a is now the upper end
  *e = {a->screenX, a->screenY, b->screenX, b->screenY, rising ? risingColumn : fallingColumn};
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
  int32_t* column = e.column;
  int32_t r = first;
#if defined(__SSE2__)
  // Four rows at a time, never past the edge's last row.
  __m128i xs = _mm_add_epi32(_mm_set1_epi32(x),
                             _mm_setr_epi32(0, slope, WrapMul(2, slope), WrapMul(3, slope)));
  const __m128i fourRows = _mm_set1_epi32(WrapMul(4, slope));
  for (; r + 4 <= end; r += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(column + r), xs);
    xs = _mm_add_epi32(xs, fourRows);
  }
  x = _mm_cvtsi128_si32(xs);
#endif
  for (; r < end; ++r) {
    column[r] = x;
    x = WrapAdd(x, slope);
  }
}

// The most edges a polygon's slopes are worked out together for; a larger
// polygon (never made by the clipper) is walked edge by edge.
constexpr int32_t BatchedEdges = 64;
}  // namespace

EdgeTableRow EdgeTableAt(int32_t r) { return {risingColumn[r], fallingColumn[r]}; }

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
  int32_t r = first;
#if defined(__SSE2__)
  // Four rows at a time: the 16.16 ceiling is the whole part plus 1 when a
  // fraction is left, and the columns, clamped to the screen, fit 16 bits.
  const __m128i fraction = _mm_set1_epi32(0xFFFF);
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi32(1);
  const __m128i columns = _mm_set1_epi16(ScanColumns);
  for (; r + 4 <= end; r += 4) {
    __m128i rising = _mm_loadu_si128(reinterpret_cast<const __m128i*>(risingColumn + r));
    __m128i falling = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fallingColumn + r));
    rising = _mm_add_epi32(_mm_srai_epi32(rising, 16),
                           _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(rising, fraction), zero), one));
    falling = _mm_add_epi32(_mm_srai_epi32(falling, 16),
                            _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(falling, fraction), zero), one));
    // Saturating to 16 bits keeps every value on its side of the clamp.
    __m128i x = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(rising, falling), zero), columns);
    alignas(16) int16_t ends[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(ends), x);
    for (int32_t j = 0; j < 4; ++j) {
      spans[count] = {r + j, ends[j], ends[j + 4]};
      count += ends[j] < ends[j + 4] ? 1 : 0;
    }
  }
#endif
  for (; r < end; ++r) {
    int32_t firstX = ClampColumn(FixedCeil(risingColumn[r]));
    int32_t endX = ClampColumn(FixedCeil(fallingColumn[r]));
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
