#include "visibility/face_draw.h"

#include <gtest/gtest.h>

#include <vector>

#include "map/map_writer.h"
#include "tests/support/test_support.h"
#include "texture/colour_map.h"
#include "texture/span.h"
#include "texture/surface_cache.h"
#include "view/view_state.h"

namespace {
class FaceDraw : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(LoadBytesCapturing(RoomFixtureBytes(), nullptr), 0);
    std::vector<uint8_t> colourMap(ColourMapBytes, 7);
    LoadColourMap(colourMap.data());
    ResetSurfaceCache();
    InitClipVertexTable();
    SetScreenBuffer(buffer.data(), 320);
    FaceCounters() = FaceDrawCounters{};
  }

  uint64_t SurfaceRequests() const {
    const SurfaceCacheCounters& c = SurfaceCacheState().counters;
    return c.hits + c.misses + c.fallbacks;
  }

  int Covered() const {
    int n = 0;
    for (uint8_t b : buffer) n += b != 0;
    return n;
  }

  std::vector<uint8_t> buffer = std::vector<uint8_t>(64000, 0);
};
}  // namespace

TEST_F(FaceDraw, FaceBehindTheCameraIsRejectedBeforeTheClipperAndTheCache) {
  const float camera[3] = {128, 100, 128};
  SetupView(camera, {0, 0, 0});
  DrawFace(2);  // the wall y = 0, wholly behind
  EXPECT_EQ(FaceCounters().rejected, 1u);
  EXPECT_EQ(FaceCounters().clipped, 0u);
  EXPECT_EQ(FaceCounters().drawn, 0u);
  EXPECT_EQ(SurfaceRequests(), 0u);
  EXPECT_EQ(Covered(), 0);
}

TEST_F(FaceDraw, FaceWhollyOnScreenSkipsTheClipper) {
  const float camera[3] = {128, -2000, 128};
  SetupView(camera, {0, 0, 0});
  DrawFace(3);  // the far wall y = 256, small and centred
  EXPECT_EQ(FaceCounters().clipped, 0u);
  EXPECT_EQ(FaceCounters().drawn, 1u);
  EXPECT_EQ(SurfaceRequests(), 1u);
  // 256 units at depth 2256 cover about 18 x 15 pixels around the centre.
  EXPECT_GT(Covered(), 200);
  EXPECT_LT(Covered(), 400);
  EXPECT_EQ(buffer[100 * 320 + 160], 7);
}

TEST_F(FaceDraw, FaceAcrossTheTopAndBottomEdgesIsClipped) {
  const float camera[3] = {128, 100, 128};
  SetupView(camera, {0, 0, 0});
  DrawFace(3);
  EXPECT_EQ(FaceCounters().clipped, 1u);
  EXPECT_EQ(FaceCounters().drawn, 1u);
  // 128 units either side at depth 156: columns 29 .. 290, every row.
  EXPECT_EQ(Covered(), 262 * 200);
  EXPECT_EQ(buffer[28], 0);
  EXPECT_EQ(buffer[29], 7);
  EXPECT_EQ(buffer[199 * 320 + 290], 7);
  EXPECT_EQ(buffer[199 * 320 + 291], 0);
}

TEST_F(FaceDraw, FaceWithoutEdgesDrawsNothing) {
  MapData map = RoomFixture();
  map.faces[3].edgeRefCount = 0;
  ASSERT_EQ(LoadBytesCapturing(SerializeMap(map), nullptr), 0);
  ResetSurfaceCache();
  const float camera[3] = {128, 100, 128};
  SetupView(camera, {0, 0, 0});
  DrawFace(3);
  EXPECT_EQ(FaceCounters().rejected, 1u);
  EXPECT_EQ(SurfaceRequests(), 0u);
  EXPECT_EQ(Covered(), 0);
}

TEST_F(FaceDraw, VerticesComeFromTheEdgeReferencesInOrder) {
  // Walking face 3's edges backwards reverses its outline: counter-clockwise
  // on the screen, so nothing is drawn although the face is in view.
  MapData map = RoomFixture();
  MapFace& f = map.faces[3];
  std::vector<int32_t> reversed;
  for (int i = f.edgeRefCount - 1; i >= 0; --i) reversed.push_back(-map.edgeList[f.firstEdgeRef + i]);
  std::copy(reversed.begin(), reversed.end(), map.edgeList.begin() + f.firstEdgeRef);
  ASSERT_EQ(LoadBytesCapturing(SerializeMap(map), nullptr), 0);
  ResetSurfaceCache();
  const float camera[3] = {128, -2000, 128};
  SetupView(camera, {0, 0, 0});
  DrawFace(3);
  EXPECT_EQ(FaceCounters().drawn, 1u);
  EXPECT_EQ(Covered(), 0);
}
