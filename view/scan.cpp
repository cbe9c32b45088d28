#include "view/scan.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/fixed.h"

namespace {
// Room past the last row of each column for one vector store or load.
constexpr int32_t VectorRows = 4;

// An edge's ends' 16.16 coordinates, upper end first.
struct EdgeEnds {
  int32_t upperX, upperY, lowerX, lowerY;
  int32_t falling;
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

// The edge's rows and its x at the centre of its first row.
PolygonEdge PlaceEdge(const EdgeEnds& e, int32_t slope) {
  int32_t top = FixedCeil(e.upperY);
  int32_t toRowCentre = WrapSub(WrapMul(top, 65536), e.upperY);
  int32_t x = WrapAdd(e.upperX,
                      ToNearestInt(static_cast<double>(toRowCentre) * slope * (1.0 / 65536)));
  return {top, FixedCeil(e.lowerY), x, slope, e.falling};
}

// Writes x at the centre of each row of first .. end - 1 that the edge
// covers into its column, entry r - first for row r. This and the other
// steps of a polygon are inlined: a face of a few rows costs mostly calls
// and values passed through memory otherwise.
[[gnu::always_inline]] inline void WriteEdge(const PolygonEdge& e, int32_t first, int32_t end,
                                             EdgeTable* table) {
  int32_t from = std::max(e.top, first);
  int32_t to = std::min(e.bottom, end);
  if (from >= to) return;
  // The steps from the edge's own first row, wrapping as the step-by-step
  // additions would.
  int32_t x = WrapAdd(e.x, WrapMul(from - e.top, e.slope));
  int32_t* column = (e.falling ? table->falling.data() : table->rising.data()) - first;
  const int32_t slope = e.slope;
  int32_t r = from;
#if defined(__SSE2__)
  // Four rows at a time; the last one to four rows are merged into what the
  // column holds (the table has room for a vector past its last row), so
  // that rows past the edge keep their values.
  __m128i xs = _mm_add_epi32(_mm_set1_epi32(x),
                             _mm_setr_epi32(0, slope, WrapMul(2, slope), WrapMul(3, slope)));
  const __m128i fourRows = _mm_set1_epi32(WrapMul(4, slope));
  for (; r + 4 < to; r += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(column + r), xs);
    xs = _mm_add_epi32(xs, fourRows);
  }
  __m128i* last = reinterpret_cast<__m128i*>(column + r);
  const __m128i past = _mm_cmpgt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(to - r - 1));
  _mm_storeu_si128(last, _mm_or_si128(_mm_andnot_si128(past, xs), _mm_and_si128(past, _mm_loadu_si128(last))));
#else
  for (; r < to; ++r) {
    column[r] = x;
    x = WrapAdd(x, slope);
  }
#endif
}

// The most edges a polygon's slopes are worked out together for; a larger
// polygon (never made by the clipper) is set up edge by edge.
constexpr int32_t BatchedEdges = 64;

// The rows from the ceiling of the highest vertex to the row before the
// ceiling of the lowest, within the frame's rows.
[[gnu::always_inline]] inline PolygonRows RowsOfPolygon(int32_t n, ViewVertex* const* list,
                                                        int32_t frameRows) {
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
  PolygonRows rows{std::max(FixedCeil(ymin), int32_t{0}), std::min(FixedCeil(ymax), frameRows)};
  if (rows.end < rows.first) rows.end = rows.first;
  return rows;
}

// Calls use(edge) for each edge of the polygon that is not level, in list
// order.
template <typename Use>
[[gnu::always_inline]] inline void ForEachEdge(int32_t n, ViewVertex* const* list, Use&& use) {
  int32_t prev = n - 1;
  if (n <= BatchedEdges) {
    // Every edge's slope first: the divisions do not wait for one another.
    EdgeEnds ends[BatchedEdges];
    int32_t slopes[BatchedEdges];
    int32_t m = 0;
    for (int32_t i = 0; i < n; ++i) {
      m += OrderEdge(list[i], list[prev], &ends[m]) ? 1 : 0;
      prev = i;
    }
    for (int32_t k = 0; k < m; ++k) slopes[k] = EdgeSlope(ends[k]);
    for (int32_t k = 0; k < m; ++k) use(PlaceEdge(ends[k], slopes[k]));
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    EdgeEnds e;
    if (OrderEdge(list[i], list[prev], &e)) use(PlaceEdge(e, EdgeSlope(e)));
    prev = i;
  }
}

// The spans of rows first .. end - 1 from the table, entry r - first for row
// r, limited to columns 0 .. frameColumns - 1.
[[gnu::always_inline]] inline int32_t ReadSpans(const EdgeTable* table, int32_t first, int32_t end,
                                                int32_t frameColumns, SpanRow* spans) {
  const int32_t* risingColumn = table->rising.data() - first;
  const int32_t* fallingColumn = table->falling.data() - first;
  int32_t count = 0;
  int32_t r = first;
#if defined(__SSE2__)
  // Four rows at a time: the 16.16 ceiling is the whole part plus 1 when a
  // fraction is left, and the columns, clamped to the frame (at most 7680
  // wide), fit 16 bits.
  const __m128i fraction = _mm_set1_epi32(0xFFFF);
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi32(1);
  const __m128i columns = _mm_set1_epi16(static_cast<int16_t>(frameColumns));
  for (; r + 4 <= end; r += 4) {
    __m128i rising = _mm_loadu_si128(reinterpret_cast<const __m128i*>(risingColumn + r));
    __m128i falling = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fallingColumn + r));
    rising = _mm_add_epi32(_mm_srai_epi32(rising, 16),
                           _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(rising, fraction), zero), one));
    falling = _mm_add_epi32(_mm_srai_epi32(falling, 16),
                            _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(falling, fraction), zero), one));
    // Saturating to 16 bits keeps every value on its side of the clamp.
    __m128i x = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(rising, falling), zero), columns);
    // Each row's ends straight from the register: lanes j and j + 4.
    const auto rowSpan = [&]<int j>() {
      int32_t firstX = _mm_extract_epi16(x, j);
      int32_t endX = _mm_extract_epi16(x, j + 4);
      spans[count] = {r + j, firstX, endX};
      count += firstX < endX ? 1 : 0;
    };
    rowSpan.template operator()<0>();
    rowSpan.template operator()<1>();
    rowSpan.template operator()<2>();
    rowSpan.template operator()<3>();
  }
#endif
  for (; r < end; ++r) {
    int32_t firstX = std::clamp(FixedCeil(risingColumn[r]), int32_t{0}, frameColumns);
    int32_t endX = std::clamp(FixedCeil(fallingColumn[r]), int32_t{0}, frameColumns);
    // Written unconditionally, kept when not empty: no branch to mispredict.
    spans[count] = {r, firstX, endX};
    count += firstX < endX ? 1 : 0;
  }
  return count;
}
}  // namespace

void SizeEdgeTable(EdgeTable* table, int32_t rows) {
  size_t size = static_cast<size_t>(rows) + VectorRows;
  if (table->rising.size() < size) {
    table->rising.assign(size, 0);
    table->falling.assign(size, 0);
  }
}

int32_t SetUpPolygonEdges(int32_t n, ViewVertex* const* list, int32_t frameRows, PolygonEdge* edges,
                          PolygonRows* rows) {
  *rows = RowsOfPolygon(n, list, frameRows);
  int32_t m = 0;
  ForEachEdge(n, list, [&](const PolygonEdge& e) { edges[m++] = e; });
  return m;
}

int32_t ScanEdgesInRows(const PolygonEdge* edges, int32_t edgeCount, int32_t first, int32_t end,
                        int32_t frameColumns, EdgeTable* table, SpanRow* spans) {
  if (first >= end) return 0;
  for (int32_t k = 0; k < edgeCount; ++k) WriteEdge(edges[k], first, end, table);
  return ReadSpans(table, first, end, frameColumns, spans);
}

int32_t ScanPolygonSpans(int32_t n, ViewVertex* const* list, int32_t frameColumns,
                         int32_t frameRows, EdgeTable* table, SpanRow* spans) {
  // Each edge is written as it is set up, without being kept.
  const PolygonRows rows = RowsOfPolygon(n, list, frameRows);
  if (rows.first >= rows.end) return 0;
  ForEachEdge(n, list, [&](const PolygonEdge& e) { WriteEdge(e, rows.first, rows.end, table); });
  return ReadSpans(table, rows.first, rows.end, frameColumns, spans);
}
