// Frames drawn by bands of rows on several threads are the frames one
// thread draws, at every size, also when the surface cache has to evict
// surfaces the frame has already used, when the frame is cleared, and with
// sky, liquids, brush models and the view from under water.
#include "visibility/frame_work.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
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
template <size_t N = std::size(views)>
std::vector<std::vector<uint8_t>> Frames(const RendererOptions& options, const View (&shown)[N] = views) {
  std::unique_ptr<Renderer> renderer = CreateRenderer(Map(), ColourMap(), options);
  std::vector<std::vector<uint8_t>> frames;
  for (const View& v : shown) {
    std::vector<uint8_t> buffer(static_cast<size_t>(FramePixels(options.frame)), 0x55);
    ViewState view;
    SetupView(&view, options.frame, v.camera, v.angles);
    RenderFrame(renderer.get(), buffer.data(), options.frame.width, view);
    frames.push_back(buffer);
  }
  return frames;
}

// The test map with a sky, pools, texture sequences and brush models
// (tests/data/maps/features.layout), built with the tests; false when it
// was not built.
bool LoadFeatureMap() {
  const std::string maps = std::string(VANTRY_BINARY_DIR) + "/tests/maps/";
  std::vector<uint8_t> bytes = ReadFileBytes(maps + "features.bsp");
  std::vector<uint8_t> colourMap = ReadFileBytes(maps + "colormap.lmp");
  if (bytes.empty() || colourMap.size() != static_cast<size_t>(ColourMapBytes)) return false;
  EXPECT_EQ(LoadBytesCapturing(bytes, nullptr), 0);
  LoadColourMap(colourMap.data());
  return true;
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

// The feature map from the sky shaft, under the water and at the doorway,
// at a frame number where everything has moved: every thread count draws
// the frames of one, drawn by default and classic.
TEST(FrameWork, EveryThreadCountDrawsTheFeatureMapsFramesOfOne) {
  if (!LoadFeatureMap()) GTEST_SKIP() << "the test maps were not built";
  const View featureViews[] = {{{384, 288, 128}, {52000, 0, 0}},
                               {{192, 192, -96}, {56000, 0, 0}},
                               {{560, 440, 96}, {0, 0, 60000}},
                               {{200, 430, 80}, {0, 0, 49152}}};
  for (const FrameGeometry& frame : {ClassicFrame(), SizedFrame(1001, 563)}) {
    std::vector<std::vector<uint8_t>> drawn;
    for (bool classic : {false, true}) {
      RendererOptions one;
      one.frame = frame;
      one.classic = classic;
      one.firstFrame = 50;
      std::vector<std::vector<uint8_t>> expected = Frames(one, featureViews);
      for (size_t i = 0; classic && i < expected.size(); ++i) EXPECT_NE(expected[i], drawn[i]) << i;
      drawn = expected;
      for (int32_t threads : {2, 8}) {
        RendererOptions many = one;
        many.threads = threads;
        EXPECT_EQ(Frames(many, featureViews), expected)
            << frame.width << " x " << frame.height << (classic ? ", classic, " : ", ") << threads;
      }
    }
  }
}

// A frame keeps the depth only when it draws a brush model: facing the door
// it is chosen; turned away from every model, none is, and the frame after
// such a one is still the frame a fresh renderer draws there.
TEST(FrameWork, OnlyFramesThatDrawABrushModelKeepTheDepth) {
  if (!LoadFeatureMap()) GTEST_SKIP() << "the test maps were not built";
  const View door = {{384, 300, 96}, {0, 0, 0}};
  const View away = {{384, 128, 64}, {0, 0, 32768}};
  const struct {
    View view;
    bool drawsModels;
  } cases[] = {{door, true}, {away, false}, {door, true}};
  RendererOptions options;
  std::unique_ptr<Renderer> renderer = CreateRenderer(Map(), ColourMap(), options);
  std::vector<uint8_t> buffer(static_cast<size_t>(FramePixels(options.frame)));
  for (const auto& c : cases) {
    ViewState view;
    SetupView(&view, options.frame, c.view.camera, c.view.angles);
    RenderFrame(renderer.get(), buffer.data(), options.frame.width, view);
    EXPECT_EQ(!renderer->modelsNow.empty(), c.drawsModels) << c.view.angles.yaw;
  }
  RendererOptions fresh = options;
  fresh.firstFrame = 2;
  const View last[] = {door};
  EXPECT_EQ(Frames(fresh, last)[0], buffer);
}

TEST(FrameWork, BandsAreAFixedPartOfTheFrame) {
  EXPECT_EQ(BandRowsFor(ClassicFrame()), 13);
  EXPECT_EQ(BandRowsFor(SizedFrame(64, 64)), 8);
  EXPECT_EQ(BandRowsFor(SizedFrame(1920, 1080)), 32);
  EXPECT_EQ(BandRowsFor(SizedFrame(3840, 2160)), 32);
}
