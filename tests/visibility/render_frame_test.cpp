#include "visibility/render_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "map/map_writer.h"
#include "tests/support/test_support.h"
#include "view/view_state.h"

namespace {
std::vector<int32_t> drawn;
void RecordFace(Renderer*, const FrameView&, int32_t face) { drawn.push_back(face); }

// A tree of three nodes: node 0 splits on x = 0 (front: node 1, back: node
// 2); nodes 1 and 2 split on y = 0 into leaves 1 .. 4. Each node holds two
// faces, side 0 then side 1: node 0 faces 0 and 1, node 1 faces 2 and 3,
// node 2 faces 4 and 5. No leaf has a visibility row, so every leaf counts
// as visible; geometry is not needed because the faces are only recorded.
MapData OrderFixture() {
  MapData map = RoomFixture();
  map.planes = {{{1, 0, 0}, 0, 0}, {{0, 1, 0}, 0, 1}};
  MapNode node{};
  for (int k = 0; k < 3; ++k) {
    node.boxMin[k] = -1000;
    node.boxMax[k] = 1000;
  }
  node.faceCount = 2;
  map.nodes.assign(3, node);
  map.nodes[0].planeIndex = 0;
  map.nodes[0].children[0] = 1;
  map.nodes[0].children[1] = 2;
  for (int n = 1; n < 3; ++n) {
    map.nodes[n].planeIndex = 1;
    map.nodes[n].children[0] = static_cast<int16_t>(-1 - (2 * n - 1));
    map.nodes[n].children[1] = static_cast<int16_t>(-1 - 2 * n);
  }
  for (int n = 0; n < 3; ++n) map.nodes[n].firstFace = static_cast<uint16_t>(2 * n);
  for (int f = 0; f < 6; ++f) {
    map.faces[f].side = static_cast<int16_t>(f % 2);
    map.faces[f].edgeRefCount = 0;
    map.faces[f].planeIndex = 0;
  }
  MapLeaf leaf{};
  leaf.visibilityOffset = -1;
  for (int k = 0; k < 3; ++k) {
    leaf.boxMin[k] = -1000;
    leaf.boxMax[k] = 1000;
  }
  map.leaves.assign(5, leaf);
  // Leaf 1 lists faces 0 and 2, leaf 2 faces 1 and 3, leaf 3 face 4, leaf 4 face 5.
  map.faceList = {0, 2, 1, 3, 4, 5};
  const uint16_t first[5] = {0, 0, 2, 4, 5};
  const uint16_t count[5] = {0, 2, 2, 1, 1};
  for (int l = 0; l < 5; ++l) {
    map.leaves[l].firstFaceListEntry = first[l];
    map.leaves[l].faceListEntryCount = count[l];
  }
  return map;
}

class Walk : public testing::Test {
 protected:
  void SetUp() override { Load(OrderFixture()); }

  void Load(const MapData& map) {
    ASSERT_EQ(LoadBytesCapturing(SerializeMap(map), nullptr), 0);
    renderer = CreateRenderer(Map(), colourMap.data());
    renderer->drawFace = RecordFace;
  }

  std::vector<int32_t> Render(float x, float y, CameraAngles angles = {0, 0, 0}) {
    const float camera[3] = {x, y, 0};
    drawn.clear();
    RenderFrame(renderer.get(), buffer.data(), 320, ClassicView(camera, angles));
    return drawn;
  }

  FrameSets& Sets() { return renderer->sets; }

  bool AllMarksClear() {
    const std::vector<uint8_t>& bits = Sets().markedFaceBits;
    return std::all_of(bits.begin(), bits.end(), [](uint8_t b) { return b == 0; });
  }

  std::vector<uint8_t> colourMap = std::vector<uint8_t>(16384, 0);
  std::unique_ptr<Renderer> renderer;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(64000, 0x55);
};
}  // namespace

TEST_F(Walk, FarSideFirstAndOnlyFacesSeenFromTheCamerasSide) {
  struct Case {
    float x, y;
    std::vector<int32_t> order;
  } cases[] = {
      {5, 5, {4, 0, 2}},
      {-5, 5, {2, 1, 4}},
      {-5, -5, {3, 1, 5}},
      {5, -5, {5, 0, 3}},
      {0, 0, {4, 0, 2}},  // on both planes: in front of both
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Render(c.x, c.y), c.order) << c.x << " " << c.y;
    // Faces on the wrong side were passed over, but their marks are clear too.
    EXPECT_TRUE(AllMarksClear()) << c.x << " " << c.y;
  }
}

TEST_F(Walk, NoVisibilityClearsTheFrameAndCountsEveryLeafVisible) {
  Render(5, 5);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; }));
  for (int leaf = 1; leaf <= 4; ++leaf) {
    EXPECT_TRUE(Sets().visibleLeafBits[leaf >> 3] & (1 << (leaf & 7)));
  }
}

TEST_F(Walk, UnmarkedNodesKeepTheirFacesMarkedIntoTheNextFrame) {
  // Looking along -x from (5, 5): node 1's subtree lies in a small box
  // behind the camera, wholly outside the right-hand boundary.
  MapData map = OrderFixture();
  for (MapLeaf* box : {&map.leaves[1], &map.leaves[2]}) {
    box->boxMin[0] = 11;
    box->boxMax[0] = 20;
    box->boxMin[1] = 0;
    box->boxMax[1] = 10;
  }
  map.nodes[1].boxMin[0] = 11;
  map.nodes[1].boxMax[0] = 20;
  map.nodes[1].boxMin[1] = 0;
  map.nodes[1].boxMax[1] = 10;
  Load(map);
  // Mark faces 2 and 3 (node 1's) as if an earlier frame had left them.
  Sets().markedFaceBits[0] = 0b1100;
  std::vector<int32_t> order = Render(5, 5, {0, 0, 49152});
  EXPECT_EQ(order, (std::vector<int32_t>{4}));  // faces 0 and 1 are listed only below node 1
  EXPECT_EQ(Sets().nodeMarks[1], 0);
  EXPECT_EQ(Sets().markedFaceBits[0], 0b1100);
}

TEST_F(Walk, RootThatIsALeafDrawsNothing) {
  MapData map = OrderFixture();
  map.models[0].rootNode = -2;
  Load(map);
  EXPECT_TRUE(Render(5, 5).empty());
}

TEST_F(Walk, AVisibilityRowLeavesTheFrameUncleared) {
  Load(RoomFixture());
  const float camera[3] = {128, 128, 128};
  drawn.clear();
  RenderFrame(renderer.get(), buffer.data(), 320, ClassicView(camera));
  EXPECT_EQ(drawn.size(), 6u);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0x55; }));
}
