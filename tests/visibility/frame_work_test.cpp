// Frames drawn by bands of rows on several threads are the frames one
// thread draws, at every size, also when the surface cache has to evict
// surfaces the frame has already used, and when the frame is cleared.
#include "visibility/frame_work.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "map/map_writer.h"
#include "tests/support/test_support.h"
#include "texture/colour_map.h"
#include "view/view_state.h"
#include "visibility/render_frame.h"

namespace {
struct View {
  float camera[3];
  CameraAngles angles;
};

// Inside the room, turned and tilted, and outside it (no visibility: the
// frame is cleared).
const View views[] = {{{128, 40, 128}, {0, 0, 0}},         {{128, 40, 128}, {0, 0, 3000}},
                      {{60, 200, 40}, {62000, 500, 40000}}, {{128, -300, 128}, {0, 0, 0}},
                      {{200, 30, 240}, {3000, 64000, 9000}}};

void LoadRoom() {
  MapData map = RoomFixture();
  // Light that varies from sample to sample, so that every surface differs.
  for (size_t i = 0; i < map.lightData.size(); ++i) map.lightData[i] = static_cast<uint8_t>(i * 37);
  ASSERT_EQ(LoadBytesCapturing(SerializeMap(map), nullptr), 0);
  std::vector<uint8_t> colourMap(ColourMapBytes);
  for (int i = 0; i < ColourMapBytes; ++i) colourMap[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  LoadColourMap(colourMap.data());
}

// The frames of the views, each over a buffer filled with 0x55 first.
std::vector<std::vector<uint8_t>> Frames(const RendererOptions& options) {
  std::unique_ptr<Renderer> renderer = CreateRenderer(Map(), ColourMap(), options);
  std::vector<std::vector<uint8_t>> frames;
  for (const View& v : views) {
    std::vector<uint8_t> buffer(static_cast<size_t>(FramePixels(options.frame)), 0x55);
    ViewState view;
    SetupView(&view, options.frame, v.camera, v.angles);
    RenderFrame(renderer.get(), buffer.data(), options.frame.width, view);
    frames.push_back(buffer);
  }
  return frames;
}
}  // namespace

TEST(FrameWork, EveryThreadCountDrawsTheFramesOfOne) {
  LoadRoom();
  for (const FrameGeometry& frame : {ClassicFrame(), ScaledFrame(2), SizedFrame(1001, 563)}) {
    RendererOptions one;
    one.frame = frame;
    std::vector<std::vector<uint8_t>> expected = Frames(one);
    EXPECT_NE(expected[0], expected[1]);
    for (int32_t threads : {2, 3, 8}) {
      RendererOptions many = one;
      many.threads = threads;
      EXPECT_EQ(Frames(many), expected) << frame.width << " x " << frame.height << ", " << threads;
    }
  }
}

// A budget that holds one of the room's surfaces: every surface the walk
// fetches evicts one the frame has used, whose recorded spans must be drawn
// first.
TEST(FrameWork, ABudgetOfOneSurfaceDrawsWhatAFullCacheDraws) {
  LoadRoom();
  for (const FrameGeometry& frame : {ClassicFrame(), ScaledFrame(2)}) {
    RendererOptions roomy;
    roomy.frame = frame;
    std::vector<std::vector<uint8_t>> expected = Frames(roomy);
    int64_t oneSurface = static_cast<int64_t>(frame.maxSurfaceExtent) * frame.maxSurfaceExtent + 12;
    for (int32_t threads : {1, 4}) {
      RendererOptions tight = roomy;
      tight.threads = threads;
      tight.surfaceBudget = oneSurface;
      EXPECT_EQ(Frames(tight), expected) << frame.width << ", " << threads << " threads";
    }
  }
}

TEST(FrameWork, BandsAreAFixedPartOfTheFrame) {
  EXPECT_EQ(BandRowsFor(ClassicFrame()), 13);
  EXPECT_EQ(BandRowsFor(SizedFrame(64, 64)), 8);
  EXPECT_EQ(BandRowsFor(SizedFrame(1920, 1080)), 32);
  EXPECT_EQ(BandRowsFor(SizedFrame(3840, 2160)), 32);
}
