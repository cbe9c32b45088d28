#include "view/projection.h"

#include <gtest/gtest.h>

#include <limits>

#include "common/fixed.h"
#include "tests/support/test_support.h"
#include "view/view_state.h"

namespace {
ViewVertex Vertex(float x, float y, float z, int32_t sx = 0x12345, int32_t sy = 0x6789) {
  ViewVertex v{};
  v.x = x;
  v.y = y;
  v.z = z;
  v.screenX = sx;
  v.screenY = sy;
  return v;
}

class Projection : public testing::Test {
 protected:
  const float origin[3] = {0, 0, 0};
  const ViewState view = ClassicView(origin);
};
}  // namespace

TEST_F(Projection, WorkedVertex) {
  ViewVertex v = Vertex(160, 266, 10);
  ReprojectVertex(view, &v);
  EXPECT_EQ(v.screenX, 0xAF8000);
  EXPECT_EQ(v.screenY, 0x48E666);
  EXPECT_EQ(v.clipCode, 0);
}

TEST_F(Projection, PrepareVertexOfTheCameraIsBehindAndUnprojected) {
  const float start[3] = {500, 240, 100};
  ViewVertex v = Vertex(1, 2, 3, 77, 88);
  PrepareVertex(ClassicView(start), &v, start);
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(v.z, 0.0f);
  EXPECT_EQ(v.screenX, 77);
  EXPECT_EQ(v.screenY, 88);
  EXPECT_EQ(v.clipCode, ClipBehind);
}

TEST_F(Projection, DepthThresholds) {
  // At 0.01 the vertex is projected.
  ViewVertex a = Vertex(0.01f, 0, 0.01f);
  ProjectVertex(view, &a);
  EXPECT_EQ(a.screenX, ToFixed(1 + 159.5));
  // Nearer, but in front of the eye: projected as if at 0.01, never stale.
  ViewVertex b = Vertex(0.001f, 0, 0.001f);
  ProjectVertex(view, &b);
  EXPECT_EQ(b.screenX, ToFixed(0.001f * (1 / static_cast<double>(0.01f)) + 159.5));
  EXPECT_EQ(b.screenY, ToFixed(99.5));
  // At or behind the eye the old coordinates stay.
  for (float z : {0.0f, -1.0f}) {
    ViewVertex c = Vertex(5, 5, z, 111, 222);
    ProjectVertex(view, &c);
    EXPECT_EQ(c.screenX, 111);
    EXPECT_EQ(c.screenY, 222);
  }
}

TEST_F(Projection, ScreenTestFromDepth16NearTestBelow) {
  // Screen coordinates that disagree with x, y tell which test ran.
  ViewVertex deep = Vertex(0, 0, 16.0f, -0x8001, 0);
  ClassifyVertex(view, &deep);
  EXPECT_EQ(deep.clipCode, ClipLeft);
  ViewVertex near = Vertex(0, 0, 15.999f, -0x8001, 0);
  ClassifyVertex(view, &near);
  EXPECT_EQ(near.clipCode, 0);
}

TEST_F(Projection, ScreenBoundsAreInside) {
  struct Case {
    int32_t sx, sy;
    uint8_t code;
  } cases[] = {
      {-0x8000, 0, 0},         {-0x8001, 0, ClipLeft},
      {0x13F8000, 0, 0},       {0x13F8001, 0, ClipRight},
      {0, -0x8000, 0},         {0, -0x8001, ClipTop},
      {0, 0xC78000, 0},        {0, 0xC78001, ClipBottom},
      {-0x8001, 0xC78001, ClipLeft | ClipBottom},
  };
  for (const Case& c : cases) {
    ViewVertex v = Vertex(0, 0, 100, c.sx, c.sy);
    ClassifyVertex(view, &v);
    EXPECT_EQ(v.clipCode, c.code) << c.sx << " " << c.sy;
  }
}

TEST_F(Projection, NearTestPlanes) {
  struct Case {
    float x, y, z;
    uint8_t code;
  } cases[] = {
      {80, 0, 0.5f, 0},  // on the right plane
      {-80, 0, 0.5f, 0},
      {0, 50, 0.5f, 0},  // on the top plane
      {0, -50, 0.5f, 0},
      {81, 0, 0.5f, ClipRight},
      {0, 51, 0.5f, ClipTop},
      {-81, -51, 0.5f, ClipLeft | ClipBottom},
      {0, 0, -1, ClipBehind | ClipLeft | ClipRight | ClipTop | ClipBottom},
      {0, 0, 0, ClipBehind},
      // A depth that is not a number has no screen position: never drawn.
      {0, 0, std::numeric_limits<float>::quiet_NaN(), ClipBehind},
      {std::numeric_limits<float>::infinity(), 0, std::numeric_limits<float>::quiet_NaN(), ClipBehind},
  };
  for (const Case& c : cases) {
    ViewVertex v = Vertex(c.x, c.y, c.z);
    ClassifyVertex(view, &v);
    EXPECT_EQ(v.clipCode, c.code) << c.x << " " << c.y << " " << c.z;
  }
}

TEST_F(Projection, DeepVertexBeyondTheFixedRangeTakesThePlaneTest) {
  // 300 screen widths to the right at depth 16: the 16.16 value would wrap
  // to the left.
  ViewVertex v = Vertex(160.0f * 16 * 300, 0, 16);
  ReprojectVertex(view, &v);
  EXPECT_EQ(v.clipCode, ClipRight);
  ClassifyVertex(view, &v);
  EXPECT_EQ(v.clipCode, ClipRight);
  ViewVertex up = Vertex(0, 133.0f * 16 * 400, 16);
  ReprojectVertex(view, &up);
  EXPECT_EQ(up.clipCode, ClipTop);
}
