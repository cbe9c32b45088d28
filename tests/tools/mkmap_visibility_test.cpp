// Visibility rows never hide a leaf that can be seen: sampled lines of sight
// between leaves are all in the rows, and frames rendered with the rows equal
// frames rendered from the same map without them. The rows still hide what
// cannot be seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "map/map_writer.h"
#include "tests/support/test_support.h"
#include "tests/tools/mkmap_test_support.h"
#include "tools/mkmap/cell_grid.h"
#include "tools/mkmap/layout.h"
#include "visibility/leaf_visibility.h"

namespace {
// Leaves 1 .. leafCount - 1 that the row at `offset` lists.
std::vector<uint8_t> DecodeRow(const MapData& map, int32_t offset) {
  std::vector<uint8_t> visible(static_cast<size_t>(map.leafCount), 0);
  int32_t i = offset;
  for (int32_t b = 1; b < map.leafCount && i < map.visibilityDataSize;) {
    uint8_t v = map.visibilityData[i];
    if (v == 0) {
      b += 8 * map.visibilityData[i + 1];
      i += 2;
      continue;
    }
    for (int j = 0; j < 8; ++j, ++b) {
      if ((v >> j) & 1 && b < map.leafCount) visible[b] = 1;
    }
    ++i;
  }
  return visible;
}

struct Random {
  uint64_t state;
  double Next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  }
};

// The end of the world's leaves (1 .. end - 1, the leaves with visibility
// rows); the brush models' own leaves follow them.
int32_t WorldLeavesEnd(const MapData& map) { return map.models[0].extra[0] + 1; }

int32_t LeafAt(float x, float y, float z) {
  const float p[3] = {x, y, z};
  return FindViewLeaf(Map(), p);
}

// Camera positions that look through doorways, down the stairs and along the
// corridors of the demo map (position, pitch/roll/yaw).
const char* const demoViews[][2] = {
    {"500,240,100", "0,0,0"},        {"500,60,100", "0,0,0"},       {"512,700,60", "0,0,0"},
    {"512,700,60", "61440,0,0"},     {"512,1100,200", "0,0,0"},      {"500,1700,350", "0,0,32768"},
    {"700,1500,300", "0,0,40000"},   {"300,192,80", "0,0,49152"},    {"-300,200,100", "0,0,16384"},
    {"900,1664,330", "0,0,16384"},   {"1280,1500,300", "0,0,49152"}, {"600,420,200", "0,0,40000"},
    {"300,40,200", "0,0,8192"},      {"512,1400,300", "4096,0,32768"},
};

// Views of the test map with sky, liquids and brush models: over and under
// the water, into the sky, at the door from both sides.
const char* const featureViews[][2] = {
    {"384,128,64", "0,0,0"},     {"384,288,128", "52000,0,0"}, {"192,40,64", "9000,0,0"},
    {"192,192,-96", "56000,0,0"}, {"576,16,64", "8000,0,0"},    {"560,440,96", "0,0,60000"},
    {"384,800,96", "0,0,32768"},
};

struct MapFiles {
  std::string folder, withRows, withoutRows;
};

// The map of a layout built with and without visibility, and the colour
// files, in folder.
MapFiles BuildMapFiles(const std::string& folder, const std::string& layout) {
  MapFiles files{folder, folder + "/map.bsp", folder + "/map-novis.bsp"};
  std::string output;
  EXPECT_EQ(RunCommand(ShellQuote(MkMapPath()) + " --quiet " + ShellQuote(layout) + " " + ShellQuote(files.withRows), &output), 0)
      << output;
  EXPECT_EQ(RunCommand(ShellQuote(MkMapPath()) + " --quiet --no-vis " + ShellQuote(layout) + " " + ShellQuote(files.withoutRows),
                       &output),
            0)
      << output;
  EXPECT_EQ(RunCommand(ShellQuote(MkPalettePath()) + " " + ShellQuote(folder), &output), 0) << output;
  return files;
}

struct ViewedMap {
  const char* layout;  // from the source folder
  const char* const (*views)[2];
  size_t viewCount;
};

const ViewedMap viewedMaps[] = {
    {"assets/demo.layout", demoViews, sizeof demoViews / sizeof demoViews[0]},
    {"tests/data/maps/features.layout", featureViews, sizeof featureViews / sizeof featureViews[0]},
};

MapFiles BuildViewedMap(const ViewedMap& map, const std::string& name) {
  return BuildMapFiles(TemporaryFolder(name), std::string(VANTRY_SOURCE_DIR) + "/" + map.layout);
}
}  // namespace

TEST(MkMapVisibility, EveryLeafSeesItselfAndItsNeighbours) {
  MapData built = BuildLayoutText(DemoLayoutText());
  std::string report;
  ASSERT_EQ(LoadBuiltMap(built, &report), 0) << report;
  const MapData& map = Map();
  for (int32_t a = 1; a < WorldLeavesEnd(map); ++a) {
    std::vector<uint8_t> row = DecodeRow(map, map.leaves[a].visibilityOffset);
    EXPECT_TRUE(row[a]) << "leaf " << a;
    for (int32_t b = 1; b < WorldLeavesEnd(map); ++b) {
      const MapLeaf& p = map.leaves[a];
      const MapLeaf& q = map.leaves[b];
      // Boxes carry a margin of 1: neighbours overlap by 2 on the touching axis.
      int touching = 0, overlapping = 0;
      for (int k = 0; k < 3; ++k) {
        int low = std::max(p.boxMin[k], q.boxMin[k]), high = std::min(p.boxMax[k], q.boxMax[k]);
        if (high - low == 2) ++touching;
        if (high - low > 2) ++overlapping;
      }
      if (touching == 1 && overlapping == 2) {
        EXPECT_TRUE(row[b]) << "leaf " << a << " misses neighbour " << b;
      }
    }
  }
}

namespace {
// Overlapping boxes wandering over a plain: one large open space whose
// leaves have many paths between them.
std::string OpenSpaceLayout(int boxes, uint64_t seed) {
  Random random{seed};
  auto pick = [&](int low, int high) { return low + static_cast<int>(random.Next() * (high - low + 1)); };
  std::string text = "ambient 60\n";
  int x = 2048, y = 2048, z = 0;
  for (int k = 0; k < boxes; ++k) {
    int w = 32 * pick(2, 8), d = 32 * pick(2, 8), h = 32 * pick(3, 6);
    text += "box " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " +
            std::to_string(x + w) + " " + std::to_string(y + d) + " " + std::to_string(z + h) + "\n";
    switch (pick(0, 3)) {
      case 0: x += w; y += 32 * pick(-d / 32 + 1, d / 32 - 1); break;
      case 1: y += d; x += 32 * pick(-w / 32 + 1, w / 32 - 1); break;
      case 2: x -= 32 * pick(2, 8); y += 32 * pick(-d / 32 + 1, d / 32 - 1); break;
      default: y -= 32 * pick(2, 8); x += 32 * pick(-w / 32 + 1, w / 32 - 1); break;
    }
    z = std::clamp(z + 32 * pick(-1, 1), 0, 256);
  }
  return text;
}

// Every pair of leaves joined by one of a few random open segments is in the
// rows; returns the pairs found joined.
int CheckSampledLinesOfSight(const std::string& text) {
  Layout layout;
  std::string error;
  EXPECT_TRUE(ParseLayout(text, "test.layout", &layout, &error)) << error;
  CellGrid grid = BuildCellGrid(layout);
  MapData built = BuildLayoutText(text);
  std::string report;
  EXPECT_EQ(LoadBuiltMap(built, &report), 0) << report;
  const MapData& map = Map();
  Random random{12345};
  int open = 0;
  for (int32_t a = 1; a < WorldLeavesEnd(map); ++a) {
    std::vector<uint8_t> row = DecodeRow(map, map.leaves[a].visibilityOffset);
    for (int32_t b = 1; b < WorldLeavesEnd(map); ++b) {
      for (int trial = 0; trial < 60; ++trial) {
        double p[3], q[3];
        for (int k = 0; k < 3; ++k) {
          // Inside the boxes without their margin of 1.
          p[k] = map.leaves[a].boxMin[k] + 1 + random.Next() * (map.leaves[a].boxMax[k] - map.leaves[a].boxMin[k] - 2);
          q[k] = map.leaves[b].boxMin[k] + 1 + random.Next() * (map.leaves[b].boxMax[k] - map.leaves[b].boxMin[k] - 2);
        }
        if (!SegmentOpen(grid, p, q)) continue;
        ++open;
        EXPECT_TRUE(row[b]) << "leaf " << a << " sees leaf " << b << " from " << p[0] << " " << p[1] << " " << p[2]
                            << " to " << q[0] << " " << q[1] << " " << q[2];
        break;
      }
    }
  }
  return open;
}
}  // namespace

TEST(MkMapVisibility, SampledLinesOfSightAreInTheRows) {
  std::string text = DemoLayoutText();
  MapData built = BuildLayoutText(text);
  int32_t leaves = static_cast<int32_t>(built.leaves.size());
  EXPECT_GT(CheckSampledLinesOfSight(text), leaves * 4);
}

TEST(MkMapVisibility, LargeOpenSpaceIsCutShortHidingNothingTheSameOnAnyThreads) {
  std::string text = OpenSpaceLayout(30, 7);
  Layout layout;
  std::string error;
  ASSERT_TRUE(ParseLayout(text, "open.layout", &layout, &error)) << error;
  BuildOptions one, several;
  several.threads = 3;
  MapData a, b;
  BuildStats statsA, statsB;
  ASSERT_TRUE(BuildMap(layout, one, &a, &statsA, &error)) << error;
  ASSERT_TRUE(BuildMap(layout, several, &b, &statsB, &error)) << error;
  EXPECT_GT(statsA.leavesAtFlowLimit, 0);
  EXPECT_EQ(statsA.leavesAtFlowLimit, statsB.leavesAtFlowLimit);
  EXPECT_EQ(SerializeMap(a), SerializeMap(b));
  EXPECT_GT(CheckSampledLinesOfSight(text), statsA.emptyLeaves);
  // The demo's flows all run to their end.
  MapData demo;
  ASSERT_TRUE(ParseLayout(DemoLayoutText(), "demo.layout", &layout, &error)) << error;
  ASSERT_TRUE(BuildMap(layout, several, &demo, &statsB, &error)) << error;
  EXPECT_EQ(statsB.leavesAtFlowLimit, 0);
}

TEST(MkMapVisibility, RoomsOutOfSightAreHidden) {
  MapData built = BuildLayoutText(DemoLayoutText());
  std::string report;
  ASSERT_EQ(LoadBuiltMap(built, &report), 0) << report;
  const MapData& map = Map();
  int32_t cellar = LeafAt(-384, 256, 100);
  int32_t workshop = LeafAt(1280, 1664, 300);
  int32_t gallery = LeafAt(400, 1800, 300);
  int32_t hall = LeafAt(500, 240, 100);
  ASSERT_GT(cellar, 0);
  ASSERT_GT(workshop, 0);
  ASSERT_GT(gallery, 0);
  ASSERT_GT(hall, 0);
  std::vector<uint8_t> cellarRow = DecodeRow(map, map.leaves[cellar].visibilityOffset);
  EXPECT_FALSE(cellarRow[workshop]);
  EXPECT_FALSE(cellarRow[gallery]);
  std::vector<uint8_t> workshopRow = DecodeRow(map, map.leaves[workshop].visibilityOffset);
  EXPECT_FALSE(workshopRow[hall]);
  EXPECT_FALSE(workshopRow[cellar]);
  std::vector<uint8_t> hallRow = DecodeRow(map, map.leaves[hall].visibilityOffset);
  EXPECT_TRUE(hallRow[gallery]);  // up the stairs, through the doorway
}

TEST(MkMapVisibility, FramesEqualFramesWithoutVisibility) {
  for (const ViewedMap& viewed : viewedMaps) {
    MapFiles files = BuildViewedMap(viewed, "rows");
    for (size_t v = 0; v < viewed.viewCount; ++v) {
      const char* const* view = viewed.views[v];
      std::vector<uint8_t> with = RenderFrame0(files.withRows, files.folder, view[0], view[1]);
      std::vector<uint8_t> without = RenderFrame0(files.withoutRows, files.folder, view[0], view[1]);
      ASSERT_EQ(with.size(), 64000u) << view[0];
      ASSERT_EQ(without.size(), 64000u) << view[0];
      int differing = 0;
      for (size_t i = 0; i < with.size(); ++i) differing += with[i] != without[i] ? 1 : 0;
      EXPECT_EQ(differing, 0) << viewed.layout << " at " << view[0] << " angles " << view[1];
    }
  }
}

TEST(MkMapVisibility, FramesHaveNoHoles) {
  for (const ViewedMap& viewed : viewedMaps) {
    MapFiles files = BuildViewedMap(viewed, "holes");
    // A colour map that never gives index 0: every 0 left in a frame is a
    // pixel no face covered.
    std::vector<uint8_t> colourMap(16384);
    for (int i = 0; i < 16384; ++i) colourMap[i] = static_cast<uint8_t>(1 + (i % 256) % 255);
    WriteFileBytes(files.folder + "/colormap.lmp", colourMap);
    for (size_t v = 0; v < viewed.viewCount; ++v) {
      const char* const* view = viewed.views[v];
      std::vector<uint8_t> frame = RenderFrame0(files.withoutRows, files.folder, view[0], view[1]);
      ASSERT_EQ(frame.size(), 64000u) << view[0];
      int holes = 0;
      for (uint8_t pixel : frame) holes += pixel == 0 ? 1 : 0;
      EXPECT_EQ(holes, 0) << viewed.layout << " at " << view[0] << " angles " << view[1];
    }
  }
}
