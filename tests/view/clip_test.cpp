/*
 * Runs ClipPolygon on small polygons seen from the origin and checks the vertex count, the
 * resulting corners and the number of pool records used. A test first calls Polygon, which
 * projects and classifies the points and keeps them in the fixture, then Run with the planes to
 * clip against, often the union of the vertices' codes. The result is a list of pointers that can
 * mix the fixture's own vertices with new ones made in the scratch.
 */
#include "view/clip.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/support/test_support.h"
#include "view/view_state.h"

namespace {
class Clip : public testing::Test {
 protected:
  int32_t Run(int32_t n, ViewVertex* const* list, uint32_t codes, ViewVertex* const** out) {
    return ClipPolygon(view, &scratch, n, list, codes, out);
  }
  int32_t PoolRecordsUsed() const { return scratch.poolUsed; }

  const float origin[3] = {0, 0, 0};
  // Must stay declared after origin: members are initialised in declaration order, and this
  // initialiser reads it.
  const ViewState view = ClassicView(origin);
  ClipScratch scratch;

  // Vertices prepared as face drawing prepares them; returns the pointer list.
  ViewVertex* const* Polygon(std::initializer_list<std::array<float, 3>> points) {
    return Polygon(std::vector<std::array<float, 3>>(points));
  }
  // Each call replaces the previous polygon, so a list returned earlier must not be used
  // afterwards.
  ViewVertex* const* Polygon(const std::vector<std::array<float, 3>>& points) {
    vertices_.clear();
    for (const auto& p : points) {
      ViewVertex v{};
      v.x = p[0];
      v.y = p[1];
      v.z = p[2];
      ReprojectVertex(view, &v);
      vertices_.push_back(v);
    }
    // Pointers are taken only once all vertices are stored, because push_back may move the earlier
    // ones.
    list_.clear();
    for (ViewVertex& v : vertices_) list_.push_back(&v);
    return list_.data();
  }

  // A bit is set if at least one vertex lies outside that plane.
  uint32_t Union() const {
    uint32_t codes = 0;
    for (const ViewVertex& v : vertices_) codes |= v.clipCode;
    return codes;
  }

  std::vector<ViewVertex> vertices_;
  std::vector<ViewVertex*> list_;
};

void ExpectVertex(const ViewVertex* v, float x, float y, float z) {
  EXPECT_EQ(v->x, x);
  EXPECT_EQ(v->y, y);
  EXPECT_EQ(v->z, z);
}
}  // namespace

TEST_F(Clip, LeftPassOfATriangle) {
  ViewVertex* const* list = Polygon({{-320, 0, 1}, {100, 0, 1}, {0, 50, 1}});
  ASSERT_EQ(Union(), ClipLeft);
  ViewVertex* const* out = nullptr;
  // At depth 1 the left plane is x = -160. The edge from (0, 50) to (-320, 0) is cut halfway, at y
  // = 25; one corner goes and two arrive, giving 4.
  ASSERT_EQ(Run(3, list, ClipLeft, &out), 4);
  ExpectVertex(out[0], 0, 50, 1);
  ExpectVertex(out[1], -160, 25, 1);
  ExpectVertex(out[2], -160.000015f, 0, 1);
  ExpectVertex(out[3], 100, 0, 1);
  EXPECT_EQ(out[0], list[2]);
  EXPECT_EQ(out[3], list[1]);
  EXPECT_EQ(PoolRecordsUsed(), 2);
  EXPECT_EQ(out[2]->clipCode & ClipLeft, ClipLeft);  // the f32 rounding lands just outside
}

// No single plane has all three corners outside, so the codes alone cannot reject it. Cutting at x
// = -160 leaves y from 180 to 300, wholly above the top plane at y = 100.
TEST_F(Clip, TriangleBeyondTheTopLeftCornerVanishes) {
  ViewVertex* const* list = Polygon({{-400, 0, 1}, {0, 300, 1}, {-400, 300, 1}});
  EXPECT_EQ(list[0]->clipCode, ClipLeft);
  EXPECT_EQ(list[1]->clipCode, ClipTop);
  EXPECT_EQ(list[2]->clipCode, ClipLeft | ClipTop);
  ViewVertex* const* out = nullptr;
  EXPECT_EQ(Run(3, list, Union(), &out), 0);
  EXPECT_EQ(PoolRecordsUsed(), 2);
}

TEST_F(Clip, QuadStraddlingTheEyeIsCutToTheFront) {
  ViewVertex* const* list =
      Polygon({{-100, -20, -10}, {-100, -20, 10}, {100, -20, 10}, {100, -20, -10}});
  EXPECT_EQ(list[0]->clipCode, 31);
  EXPECT_EQ(list[3]->clipCode, 31);
  ViewVertex* const* out = nullptr;
  int32_t n = Run(4, list, Union(), &out);
  // At y = -20 the bottom plane is reached at z = 0.2, where x spans -32 to 32, and the sides meet
  // x = -100 and 100 at z = 0.625. With the two far corners that makes six.
  ASSERT_EQ(n, 6);
  EXPECT_EQ(PoolRecordsUsed(), 6);
  for (int i = 0; i < n; ++i) EXPECT_GT(out[i]->z, 0) << i;
}

TEST_F(Clip, CodesWithoutSideBitsPassTheListThrough) {
  ViewVertex* const* list = Polygon({{0, 0, 10}, {10, 0, 10}, {0, -10, 10}});
  ViewVertex* const* out = nullptr;
  EXPECT_EQ(Run(3, list, 0, &out), 3);
  EXPECT_EQ(out, list);
  // The last point is the eye itself, outside no side plane. Behind without a side bit yields 0
  // and leaves out unset.
  ViewVertex* const* behind = Polygon({{0, 0, 10}, {10, 0, 10}, {0, 0, 0}});
  out = nullptr;
  EXPECT_EQ(Run(3, behind, ClipBehind, &out), 0);
  EXPECT_EQ(out, nullptr);
}

TEST_F(Clip, CallsThatWouldOverflowThePoolOrListsDrawNothing) {
  // A star of 32 vertices alternating far left and far right crosses the
  // left and right planes on every edge: far more than 16 new vertices.
  std::vector<std::array<float, 3>> points;
  // At depth 10 the side planes lie at x = -1600 and 1600, so all 32 edges, the closing one
  // included, cross both.
  for (int i = 0; i < 32; ++i) points.push_back({i % 2 ? 5000.0f : -5000.0f, float(i), 10});
  ViewVertex* const* list = Polygon(points);
  ViewVertex* const* out = nullptr;
  EXPECT_EQ(Run(32, list, Union(), &out), 0);
  EXPECT_LE(PoolRecordsUsed(), NewVertexPoolSize);
}
