#include "view/scan.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct Span {
  int32_t row, firstX, endX;
  bool operator==(const Span&) const = default;
};
std::vector<Span> spans;
void Record(int32_t row, int32_t firstX, int32_t endX) { spans.push_back({row, firstX, endX}); }

// Scans a polygon given in screen pixels; returns the spans drawn.
std::vector<Span> Scan(std::initializer_list<std::pair<double, double>> corners) {
  std::vector<ViewVertex> vertices;
  for (const auto& [x, y] : corners) {
    ViewVertex v{};
    v.screenX = static_cast<int32_t>(x * 65536);
    v.screenY = static_cast<int32_t>(y * 65536);
    vertices.push_back(v);
  }
  std::vector<ViewVertex*> list;
  for (ViewVertex& v : vertices) list.push_back(&v);
  spans.clear();
  ScanPolygon(static_cast<int32_t>(list.size()), list.data(), Record);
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
    EXPECT_LT(s.row, ScanRows);
    EXPECT_GE(s.firstX, 0);
    EXPECT_LE(s.endX, ScanColumns);
  }
  EXPECT_EQ(got.front().row, 0);
  EXPECT_EQ(got.back().row, ScanRows - 1);
}
