#include "texture/gradients.h"

#include <gtest/gtest.h>

#include "map/map_writer.h"
#include "tests/support/test_support.h"
#include "texture/span_walk.h"
#include "view/view_state.h"

TEST(ComputeGradients, WorkedExampleAtLevels0And2) {
  const float s[3] = {1, 0, 0};
  const float t[3] = {0, -1, 0};
  const float o[3] = {0, 0, 10};
  double g[9];
  ComputeGradients(g, o, s, t, 0, 159.5, 99.5);
  const double level0[9] = {-1595, 10, 0, -995, 0, 10, 1, 0, 0};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(g[i], level0[i]) << i;
  double u, v;
  EvaluateTexturePoint(LoadGradients(g), 160, 100, &u, &v);
  EXPECT_EQ(u, 5);
  EXPECT_EQ(v, 5);

  ComputeGradients(g, o, s, t, 2, 159.5, 99.5);
  const double level2[9] = {-398.75, 2.5, 0, -248.75, 0, 2.5, 1, 0, 0};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(g[i], level2[i]) << i;
  EvaluateTexturePoint(LoadGradients(g), 160, 100, &u, &v);
  EXPECT_EQ(u, 1.25);
  EXPECT_EQ(v, 1.25);
}

TEST(SetupGradients, FaceSquarelyAheadHasConstantDepth) {
  ASSERT_EQ(LoadBytesCapturing(RoomFixtureBytes(), nullptr), 0);
  // Face 3 is the wall y = 256, seen from inside looking along +y.
  const float camera[3] = {128, 100, 128};
  const Gradients g = SetupGradients(Map(), ClassicView(camera), 3, 3, 0, 0, -256);
  EXPECT_EQ(g.qStepX, 0);
  EXPECT_EQ(g.qStepY, 0);
  // The pixel through the wall point (128, 256, 128) reads u = 128 and
  // v = -128 + 256 from the surface origin (0, -256).
  double u, v;
  double x = 159.5, y = 99.5;
  EvaluateTexturePoint(g, static_cast<int32_t>(x + 0.5), static_cast<int32_t>(y + 0.5), &u, &v);
  EXPECT_NEAR(u, 128 + 0.5 * 156 / 160, 0.01);
  EXPECT_NEAR(v, 128 + 0.5 * 156 / 133, 0.01);
}

TEST(CrossVectors, ComponentsInTheirOrder) {
  const float a[3] = {1, 2, 3};
  const float b[3] = {4, 5, 6};
  float out[3];
  CrossVectors(out, a, b);
  EXPECT_EQ(out[0], -3);
  EXPECT_EQ(out[1], 6);
  EXPECT_EQ(out[2], -3);
}

TEST(ChooseMipLevel, BoundariesTakeTheCoarserLevel) {
  ASSERT_EQ(LoadBytesCapturing(RoomFixtureBytes(), nullptr), 0);
  // Face 0's first edge starts at corner 4, (0, 0, 256).
  struct Case {
    float x;
    int32_t level;
  } cases[] = {{255.999f, 0}, {256, 1}, {511.9f, 1}, {512, 2}, {1024, 3}, {5000, 3}};
  for (const Case& c : cases) {
    const float camera[3] = {c.x, 0, 256};
    EXPECT_EQ(ChooseMipLevel(Map(), ClassicView(camera), 1, 0), c.level) << c.x;
  }
}

TEST(ChooseMipLevel, MeasuresFromTheEdgesStoredFirstVertex) {
  MapData map = RoomFixture();
  // Face 0 walks edge 7 backwards first; edge 7 runs from corner 1 (256,
  // 0, 0) to corner 3 (256, 256, 0).
  map.edgeList[0] = -7;
  ASSERT_EQ(LoadBytesCapturing(SerializeMap(map), nullptr), 0);
  ASSERT_EQ(Map().edges[7].vertexIndex[0], 1);
  const float nearCorner1[3] = {256, 0, 10};
  EXPECT_EQ(ChooseMipLevel(Map(), ClassicView(nearCorner1), 1, 0), 0);
  const float nearCorner3[3] = {256, 256, 10};
  EXPECT_EQ(ChooseMipLevel(Map(), ClassicView(nearCorner3), 1, 0), 1);
}

// A finer frame divides the squared distance by the mip factor's square
// before the classic thresholds: at scale 2 the levels change at twice the
// distances, at a factor that is not a whole number at its multiples.
TEST(ChooseMipLevel, FinerFramesTakeTheLevelOfANearerCamera) {
  ASSERT_EQ(LoadBytesCapturing(RoomFixtureBytes(), nullptr), 0);
  struct Case {
    float x;
    double factor;
    int32_t level;
  } cases[] = {{511.9f, 2, 0}, {512, 2, 1}, {1023.9f, 2, 1}, {1024, 2, 2}, {2048, 2, 3},
               {255.999f * 4.4895f, 4.4895, 0}, {256 * 4.4895f, 4.4895, 1}, {4000, 4.4895, 2}};
  for (const Case& c : cases) {
    const float camera[3] = {c.x, 0, 256};
    EXPECT_EQ(ChooseMipLevel(Map(), ClassicView(camera), c.factor, 0), c.level) << c.x;
  }
}

// The screen origin moves from the frame's own centre: a wider frame's
// gradients give the same texel at its centre as the classic frame's at its.
TEST(ComputeGradients, TheCentreIsTheFramesOwn) {
  const float s[3] = {1, 0, 0};
  const float t[3] = {0, -1, 0};
  const float o[3] = {0, 0, 10};
  double g[9];
  ComputeGradients(g, o, s, t, 0, 682.5, 383.5);  // 1366 x 768
  double u, v;
  EvaluateTexturePoint(LoadGradients(g), 683, 384, &u, &v);
  EXPECT_EQ(u, 5);
  EXPECT_EQ(v, 5);
}
