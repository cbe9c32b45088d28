#include "visibility/cull.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "map/map_writer.h"
#include "tests/support/test_support.h"
#include "view/view_state.h"
#include "visibility/frame_sets.h"
#include "visibility/leaf_visibility.h"

namespace {
const int16_t boxMin[3] = {0, 0, 0};
const int16_t boxMax[3] = {10, 10, 10};

FrameSets sets;

void LoadRoom() {
  ASSERT_EQ(LoadBytesCapturing(RoomFixtureBytes(), nullptr), 0);
  ResetFrameSets(&sets, Map());
}

// Sets up the view and its frustum for a camera at `camera`.
void ViewFrom(const float camera[3], CameraAngles angles, FrustumPlane planes[FrustumPlaneCount]) {
  SetupFrustum(ClassicView(camera, angles), 1, planes);
}

void AllLeavesVisible() {
  std::fill(sets.visibleLeafBits.begin(), sets.visibleLeafBits.end(), 0xFF);
}
}  // namespace

TEST(BoxPassesPlane, TheFarthestCornerDecides) {
  FrustumPlane touching{{1, 0, 0}, 10, 0};
  FrustumPlane beyond{{1, 0, 0}, 10.5f, 0};
  FrustumPlane negative{{-1, 0, 0}, 0, 0};  // the min corner's x is tested
  EXPECT_EQ(BoxPassesPlane(boxMin, boxMax, touching), 1);
  EXPECT_EQ(BoxPassesPlane(boxMin, boxMax, beyond), 0);
  EXPECT_EQ(BoxPassesPlane(boxMin, boxMax, negative), 1);
  FrustumPlane negativeBeyond{{-1, 0, 0}, 0.5f, 0};
  EXPECT_EQ(BoxPassesPlane(boxMin, boxMax, negativeBeyond), 0);
}

TEST(SetupFrustum, PlanesOfTheStraightView) {
  const float camera[3] = {500, 240, 100};
  FrustumPlane planes[FrustumPlaneCount];
  ViewFrom(camera, {0, 0, 0}, planes);
  const float normals[4][3] = {{-1, 1, 0}, {1, 1, 0}, {0, 1, 1}, {0, 1, -1}};
  for (int p = 0; p < 4; ++p) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(planes[p].normal[k], normals[p][k]) << p;
    float d = normals[p][0] * 500 + normals[p][1] * 240 + normals[p][2] * 100;
    EXPECT_EQ(planes[p].distance, d) << p;
  }
}

// A frame wider than the view scales reach opens the pyramid's sides with
// it: the normals' forward component is the frame's slope.
TEST(SetupFrustum, AWiderFrameOpensThePyramid) {
  const float camera[3] = {500, 240, 100};
  const FrameGeometry frame = SizedFrame(1920, 1080);
  ASSERT_GT(frame.frustumSlope, 1.3f);
  ViewState view;
  SetupView(&view, frame, camera, {0, 0, 0});
  FrustumPlane planes[FrustumPlaneCount];
  SetupFrustum(view, frame.frustumSlope, planes);
  const float t = frame.frustumSlope;
  const float normals[4][3] = {{-1, t, 0}, {1, t, 0}, {0, t, 1}, {0, t, -1}};
  for (int p = 0; p < 4; ++p) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(planes[p].normal[k], normals[p][k]) << p;
  }
}

TEST(CullTree, NodesWithoutVisibleLeavesAreUnmarkedAndNeverBoxTested) {
  LoadRoom();
  const float camera[3] = {128, 128, 128};
  FrustumPlane planes[FrustumPlaneCount];
  ViewFrom(camera, {0, 0, 0}, planes);
  std::fill(sets.visibleLeafBits.begin(), sets.visibleLeafBits.end(), 0);
  sets.boxTests = 0;
  CullTree(Map(), &sets, planes);
  EXPECT_EQ(sets.boxTests, 0);
  for (uint8_t mark : sets.nodeMarks) EXPECT_EQ(mark, 0);
  EXPECT_EQ(sets.markedFaceBits[0], 0);
}

TEST(CullTree, VisibleLeafInsideTheFrustumMarksItsFaces) {
  LoadRoom();
  const float camera[3] = {128, 128, 128};
  FrustumPlane planes[FrustumPlaneCount];
  ViewFrom(camera, {0, 0, 0}, planes);
  AllLeavesVisible();
  CullTree(Map(), &sets, planes);
  for (uint8_t mark : sets.nodeMarks) EXPECT_EQ(mark, 1);
  EXPECT_EQ(sets.markedFaceBits[0], 0x3F);
}

TEST(CullTree, BoxOutsidePlaneZeroIsUnmarkedAfterOneTest) {
  LoadRoom();
  // Looking along +x from beyond the room's +x side: the room lies behind,
  // outside the right-hand boundary first.
  const float camera[3] = {400, 128, 128};
  FrustumPlane planes[FrustumPlaneCount];
  ViewFrom(camera, {0, 0, 16384}, planes);
  ASSERT_EQ(BoxPassesPlane(Map().nodes[0].boxMin, Map().nodes[0].boxMax, planes[0]), 0);
  AllLeavesVisible();
  sets.boxTests = 0;
  CullTree(Map(), &sets, planes);
  EXPECT_EQ(sets.boxTests, 1);
  EXPECT_EQ(sets.nodeMarks[0], 0);
  EXPECT_EQ(sets.nodeMarks[1], 1);  // below an unmarked node: left as the first pass set it
  EXPECT_EQ(sets.markedFaceBits[0], 0);
}

TEST(CullTree, VisibleLeafOutsideTheFrustumMarksNothing) {
  MapData map = RoomFixture();
  map.leaves[1].boxMin[1] = -300;  // the leaf's own box lies wholly behind the camera
  map.leaves[1].boxMax[1] = -200;
  ASSERT_EQ(LoadBytesCapturing(SerializeMap(map), nullptr), 0);
  ResetFrameSets(&sets, Map());
  const float camera[3] = {128, 128, 128};
  FrustumPlane planes[FrustumPlaneCount];
  ViewFrom(camera, {0, 0, 0}, planes);
  AllLeavesVisible();
  CullTree(Map(), &sets, planes);
  EXPECT_EQ(sets.nodeMarks[5], 1);
  EXPECT_EQ(sets.markedFaceBits[0], 0);
}

TEST(CullTree, RootThatIsALeaf) {
  MapData map = RoomFixture();
  map.models[0].rootNode = -2;
  ASSERT_EQ(LoadBytesCapturing(SerializeMap(map), nullptr), 0);
  ResetFrameSets(&sets, Map());
  const float camera[3] = {128, 128, 128};
  FrustumPlane planes[FrustumPlaneCount];
  ViewFrom(camera, {0, 0, 0}, planes);
  AllLeavesVisible();
  CullTree(Map(), &sets, planes);
  EXPECT_EQ(sets.markedFaceBits[0], 0x3F);
  for (uint8_t mark : sets.nodeMarks) EXPECT_EQ(mark, 0);
}

TEST(MarkVisibleSet, KeptOnlyWhileTheCameraStaysInItsLeaf) {
  LoadRoom();
  const float inside[3] = {128, 128, 128};
  const float outside[3] = {-300, 128, 128};  // leaf 0: no row
  struct Step {
    const float* camera;
    bool cullEverything;  // a frustum that no box reaches: every node unmarked
  };
  const Step steps[] = {{inside, false}, {inside, true}, {inside, false}, {outside, false},
                        {inside, false}};
  for (const Step& step : steps) {
    FrustumPlane planes[FrustumPlaneCount];
    ViewFrom(step.camera, {0, 0, 0}, planes);
    if (step.cullEverything) planes[0] = FrustumPlane{{1, 0, 0}, 1e9f, 0};
    int32_t hasRow = MarkVisibleSet(Map(), &sets, step.camera);
    std::vector<uint8_t> leaves = sets.visibleLeafBits;
    std::vector<uint8_t> marks = sets.nodeMarks;
    // The same set made afresh.
    int32_t expectedRow = MarkVisibleLeaves(Map(), &sets, step.camera);
    if (!expectedRow) AllLeavesVisible();
    MarkVisibleNodes(Map(), &sets, Map().models[0].rootNode);
    EXPECT_EQ(hasRow, expectedRow) << step.camera[0];
    EXPECT_EQ(leaves, sets.visibleLeafBits) << step.camera[0];
    EXPECT_EQ(marks, sets.nodeMarks) << step.camera[0];
    CullVisibleSet(Map(), &sets, planes);
    // The next frame must start again from the set's marks.
    if (step.cullEverything) {
      EXPECT_EQ(sets.nodeMarks[static_cast<size_t>(Map().models[0].rootNode)], 0);
    }
  }
}
