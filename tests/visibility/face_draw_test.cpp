#include "visibility/face_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "map/map_writer.h"
#include "tests/support/test_support.h"
#include "texture/colour_map.h"
#include "texture/surface_cache.h"
#include "view/view_state.h"
#include "visibility/render_frame.h"

namespace {
class FaceDraw : public testing::Test {
 protected:
  void SetUp() override { Load(RoomFixtureBytes()); }

  void Load(const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(LoadBytesCapturing(bytes, nullptr), 0);
    std::vector<uint8_t> colourMap(ColourMapBytes, 7);
    LoadColourMap(colourMap.data());
    renderer = CreateRenderer(Map(), ColourMap());
  }

  // Draws the face on its own, seen from camera looking along +y.
  void Draw(const float camera[3], int32_t face) {
    const ViewState view = ClassicView(camera);
    DrawFace(renderer.get(), MakeFrameView(*renderer, buffer.data(), 320, view), face);
  }

  const FaceDrawCounters& Counters() const { return renderer->faces.counters; }

  uint64_t SurfaceRequests() const {
    const SurfaceCacheCounters& c = renderer->cache.counters;
    return c.hits + c.misses + c.fallbacks;
  }

  int Covered() const {
    int n = 0;
    for (uint8_t b : buffer) n += b != 0;
    return n;
  }

  std::unique_ptr<Renderer> renderer;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(64000, 0);
};
}  // namespace

TEST_F(FaceDraw, FaceBehindTheCameraIsRejectedBeforeTheClipperAndTheCache) {
  const float camera[3] = {128, 100, 128};
  Draw(camera, 2);  // the wall y = 0, wholly behind
  EXPECT_EQ(Counters().rejected, 1u);
  EXPECT_EQ(Counters().clipped, 0u);
  EXPECT_EQ(Counters().drawn, 0u);
  EXPECT_EQ(SurfaceRequests(), 0u);
  EXPECT_EQ(Covered(), 0);
}

TEST_F(FaceDraw, FaceWhollyOnScreenSkipsTheClipper) {
  const float camera[3] = {128, -2000, 128};
  Draw(camera, 3);  // the far wall y = 256, small and centred
  EXPECT_EQ(Counters().clipped, 0u);
  EXPECT_EQ(Counters().drawn, 1u);
  EXPECT_EQ(SurfaceRequests(), 1u);
  // 256 units at depth 2256 cover about 18 x 15 pixels around the centre.
  EXPECT_GT(Covered(), 200);
  EXPECT_LT(Covered(), 400);
  EXPECT_EQ(buffer[100 * 320 + 160], 7);
}

TEST_F(FaceDraw, FaceAcrossTheTopAndBottomEdgesIsClipped) {
  const float camera[3] = {128, 100, 128};
  Draw(camera, 3);
  EXPECT_EQ(Counters().clipped, 1u);
  EXPECT_EQ(Counters().drawn, 1u);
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
  Load(SerializeMap(map));
  const float camera[3] = {128, 100, 128};
  Draw(camera, 3);
  EXPECT_EQ(Counters().rejected, 1u);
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
  Load(SerializeMap(map));
  const float camera[3] = {128, -2000, 128};
  Draw(camera, 3);
  EXPECT_EQ(Counters().drawn, 1u);
  EXPECT_EQ(Covered(), 0);
}

namespace {
// The walk with each face drawn as DrawFace draws one on its own, without
// what the frame keeps: the reference for the faces RenderFrame draws.
void DrawFaceAlone(Renderer* renderer, const FrameView& frame, int32_t face) {
  EndFrameFaces(&renderer->faces);
  DrawFace(renderer, frame, face);
}

// Renders the frame from the camera into a cleared buffer, with the frame's
// kept vertices and texture frames, or with every face drawn alone.
std::vector<uint8_t> Frame(Renderer* renderer, const float camera[3], CameraAngles angles, bool alone) {
  std::vector<uint8_t> buffer(64000, 0);
  renderer->drawFace = alone ? DrawFaceAlone : DrawFace;
  RenderFrame(renderer, buffer.data(), 320, ClassicView(camera, angles));
  renderer->drawFace = DrawFace;
  return buffer;
}

std::unique_ptr<Renderer> LoadWithColours(const MapData& map) {
  EXPECT_EQ(LoadBytesCapturing(SerializeMap(map), nullptr), 0);
  std::vector<uint8_t> colourMap(ColourMapBytes);
  for (int i = 0; i < ColourMapBytes; ++i) colourMap[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  LoadColourMap(colourMap.data());
  return CreateRenderer(Map(), ColourMap());
}
}  // namespace

TEST(FaceDrawInAFrame, KeptVerticesAndTextureFramesDrawWhatFacesDrawnAloneDraw) {
  std::unique_ptr<Renderer> renderer = LoadWithColours(RoomFixture());
  // Each frame moves or turns the camera: nothing prepared for one may serve the next.
  const struct {
    float camera[3];
    CameraAngles angles;
  } views[] = {{{128, 40, 128}, {0, 0, 0}},
               {{128, 40, 128}, {0, 0, 3000}},
               {{60, 200, 40}, {62000, 500, 40000}},
               {{128, 40, 128}, {0, 0, 0}}};
  for (const auto& view : views) {
    std::vector<uint8_t> kept = Frame(renderer.get(), view.camera, view.angles, false);
    EXPECT_EQ(kept, Frame(renderer.get(), view.camera, view.angles, true)) << view.angles.yaw;
    EXPECT_GT(std::count_if(kept.begin(), kept.end(), [](uint8_t b) { return b != 0; }), 30000);
  }
  // A map with the same counts but its planes moved (the texture frames
  // follow the planes): what was kept for the first map must not be used.
  const float camera[3] = {128, 40, 128};
  std::vector<uint8_t> first = Frame(renderer.get(), camera, {0, 0, 0}, false);
  MapData moved = RoomFixture();
  for (MapPlane& plane : moved.planes) plane.distance += 24;
  renderer = LoadWithColours(moved);
  std::vector<uint8_t> second = Frame(renderer.get(), camera, {0, 0, 0}, false);
  EXPECT_NE(second, first);
  EXPECT_EQ(second, Frame(renderer.get(), camera, {0, 0, 0}, true));
}
