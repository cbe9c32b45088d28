#include "view/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {
struct Span {
  int32_t row, firstX, endX;
  bool operator==(const Span&) const = default;
};
constexpr int32_t Columns = 320;
constexpr int32_t Rows = 200;

std::vector<ViewVertex> Vertices(std::initializer_list<std::pair<double, double>> corners) {
  std::vector<ViewVertex> vertices;
  for (const auto& [x, y] : corners) {
    ViewVertex v{};
    v.screenX = static_cast<int32_t>(x * 65536);
    v.screenY = static_cast<int32_t>(y * 65536);
    vertices.push_back(v);
  }
  return vertices;
}

// Scans a polygon given in screen pixels over a 320 x 200 frame; returns the
// spans drawn.
std::vector<Span> Scan(std::initializer_list<std::pair<double, double>> corners) {
  std::vector<ViewVertex> vertices = Vertices(corners);
  std::vector<ViewVertex*> list;
  for (ViewVertex& v : vertices) list.push_back(&v);
  EdgeTable table;
  SizeEdgeTable(&table, Rows);
  std::vector<SpanRow> rows(Rows);
  int32_t n = ScanPolygonSpans(static_cast<int32_t>(list.size()), list.data(), Columns, Rows, &table,
                               rows.data());
  std::vector<Span> spans;
  for (int32_t i = 0; i < n; ++i) spans.push_back({rows[i].row, rows[i].firstX, rows[i].endX});
  return spans;
}
}  // namespace

TEST(ScanPolygon, ClockwiseTriangle) {
  std::vector<Span> expected;
  for (int r = 0; r < 10; ++r) expected.push_back({r, 0, 10 - r});
  EXPECT_EQ(Scan({{0, 0}, {10, 0}, {0, 10}}), expected);
}

TEST(ScanPolygon, CounterClockwiseDrawsNothing) {
  EXPECT_TRUE(Scan({{0, 0}, {0, 10}, {10, 0}}).empty());
}

TEST(ScanPolygon, RectangleCoversTheRowsAndColumnsWhoseCentresItHolds) {
  std::vector<Span> expected = {{2, 3, 7}, {3, 3, 7}, {4, 3, 7}};
  EXPECT_EQ(Scan({{2.25, 1.75}, {6.5, 1.75}, {6.5, 4.2}, {2.25, 4.2}}), expected);
}

TEST(ScanPolygon, DegeneratePolygonsDrawNothing) {
  EXPECT_TRUE(Scan({{5, 5}}).empty());
  EXPECT_TRUE(Scan({{5, 5}, {9, 9}}).empty());
  EXPECT_TRUE(Scan({{1, 5}, {9, 5}, {20, 5}}).empty());
  // Both edges meet at one x on a row: firstX == endX, no span.
  EXPECT_TRUE(Scan({{4, 0}, {4, 0}, {4, 8}}).empty());
}

TEST(ScanPolygon, EdgeEndsOnRowCentres) {
  // Upper end on a row centre starts on that row; lower end on one stops before it.
  std::vector<Span> got = Scan({{0, 3}, {8, 3}, {8, 6}, {0, 6}});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got.front().row, 3);
  EXPECT_EQ(got.back().row, 5);
}

TEST(ScanPolygon, SharedEdgeCoversEachPixelOnce) {
  // A quad split along a slanted diagonal into two clockwise triangles.
  int coverage[20][40] = {};
  auto add = [&](const std::vector<Span>& s) {
    for (const Span& span : s) {
      for (int x = span.firstX; x < span.endX; ++x) ++coverage[span.row][x];
    }
  };
  add(Scan({{1.3, 0.7}, {30.6, 2.2}, {8.1, 17.9}}));
  add(Scan({{30.6, 2.2}, {33.4, 18.6}, {8.1, 17.9}}));
  int covered = 0;
  for (auto& row : coverage) {
    for (int c : row) {
      EXPECT_LE(c, 1);
      covered += c;
    }
  }
  EXPECT_GT(covered, 300);
  // The union is the quad: no pixel along the diagonal is missed either.
  std::vector<Span> whole = Scan({{1.3, 0.7}, {30.6, 2.2}, {33.4, 18.6}, {8.1, 17.9}});
  int quad = 0;
  for (const Span& s : whole) quad += s.endX - s.firstX;
  EXPECT_EQ(covered, quad);
}

TEST(ScanPolygon, NothingOutsideTheScreenIsWrittenOrDrawn) {
  // Coordinates that the clipper would never pass on: far above, below and
  // beside the screen.
  std::vector<Span> got = Scan({{-5000, -3000}, {9000, -2000}, {400, 7000}});
  ASSERT_FALSE(got.empty());
  for (const Span& s : got) {
    EXPECT_GE(s.row, 0);
    EXPECT_LT(s.row, Rows);
    EXPECT_GE(s.firstX, 0);
    EXPECT_LE(s.endX, Columns);
  }
  EXPECT_EQ(got.front().row, 0);
  EXPECT_EQ(got.back().row, Rows - 1);
}

// Any band of rows, scanned on its own with a table of its own size, gives
// the rows of one pass: a frame cut into bands draws what it draws whole.
TEST(ScanEdgesInRows, BandsGiveTheSpansOfOnePass) {
  std::vector<ViewVertex> vertices =
      Vertices({{1.3, -7.7}, {300.6, 2.2}, {250.4, 180.6}, {180.1, 230.9}, {-20.5, 120.2}});
  std::vector<ViewVertex*> list;
  for (ViewVertex& v : vertices) list.push_back(&v);
  std::vector<PolygonEdge> edges(list.size());
  PolygonRows rows;
  int32_t count = SetUpPolygonEdges(static_cast<int32_t>(list.size()), list.data(), Rows, edges.data(), &rows);
  EXPECT_EQ(rows.first, 0);
  EXPECT_EQ(rows.end, Rows);
  std::vector<Span> whole = Scan({{1.3, -7.7}, {300.6, 2.2}, {250.4, 180.6}, {180.1, 230.9}, {-20.5, 120.2}});
  ASSERT_EQ(whole.size(), static_cast<size_t>(Rows));
  for (int32_t band : {1, 7, 13, 32}) {
    EdgeTable table;
    SizeEdgeTable(&table, band);
    std::vector<SpanRow> spans(static_cast<size_t>(band));
    std::vector<Span> joined;
    for (int32_t first = 0; first < Rows; first += band) {
      int32_t n = ScanEdgesInRows(edges.data(), count, first, std::min(first + band, Rows), Columns,
                                  &table, spans.data());
      for (int32_t i = 0; i < n; ++i) joined.push_back({spans[i].row, spans[i].firstX, spans[i].endX});
    }
    EXPECT_EQ(joined, whole) << band;
  }
}
