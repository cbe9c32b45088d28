#include "visibility/cull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "map/map_writer.h"
#include "tests/support/test_support.h"
#include "view/frame_geometry.h"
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

// Each case culls the room fixture (changed by `change`) from a camera:
// how many box tests were made, which nodes stay marked, which faces are
// marked for drawing.
struct CullCase {
  const char* name;
  std::function<void(MapData&)> change;
  float camera[3];
  CameraAngles angles;
  bool leavesVisible;  // every leaf in the visible set, else none
  int64_t boxTests;
  std::vector<uint8_t> nodeMarks;
  uint8_t faceBits;
};

void PrintTo(const CullCase& c, std::ostream* out) { *out << c.name; }

const std::vector<uint8_t> allMarked(6, 1);
const std::vector<uint8_t> rootUnmarked = {0, 1, 1, 1, 1, 1};  // below it: as the first pass left them

const CullCase cullCases[] = {
    {"NodesWithoutVisibleLeavesAreUnmarkedAndNeverBoxTested", nullptr, {128, 128, 128}, {0, 0, 0}, false, 0,
     std::vector<uint8_t>(6, 0), 0},
    // Every node passes all four planes; each leaf is tested (the solid
    // leaf's empty box at the origin, behind each node, fails the second).
    {"VisibleLeafInsideTheFrustumMarksItsFaces", nullptr, {128, 128, 128}, {0, 0, 0}, true, 6 * 4 + 6 * 2 + 4,
     allMarked, 0x3F},
    // The room wholly outside one side of the view, and inside the sides
    // tested before it: the root is unmarked after that side's test.
    {"OutsideTheFirstPlaneOnTheRight", nullptr, {-1000, 128, 128}, {0, 0, 0}, true, 1, rootUnmarked, 0},
    {"OutsideTheSecondPlaneOnTheLeft", nullptr, {1256, 128, 128}, {0, 0, 0}, true, 2, rootUnmarked, 0},
    {"OutsideTheThirdPlaneBelow", nullptr, {128, 128, 1256}, {0, 0, 0}, true, 3, rootUnmarked, 0},
    {"OutsideTheFourthPlaneAbove", nullptr, {128, 128, -1000}, {0, 0, 0}, true, 4, rootUnmarked, 0},
    // Turned to look along +x from beyond the room's +x side.
    {"TurnedAwayFromTheRoom", nullptr, {400, 128, 128}, {0, 0, 16384}, true, 1, rootUnmarked, 0},
    {"VisibleLeafOutsideTheFrustumMarksNothing",
     [](MapData& map) {
       map.leaves[1].boxMin[1] = -300;  // the leaf's own box lies wholly behind the camera
       map.leaves[1].boxMax[1] = -200;
     },
     {128, 128, 128}, {0, 0, 0}, true, -1, allMarked, 0},
    {"RootThatIsALeaf", [](MapData& map) { map.models[0].rootNode = -2; }, {128, 128, 128}, {0, 0, 0}, true, -1,
     std::vector<uint8_t>(6, 0), 0x3F},
};

class CullTreeCases : public testing::TestWithParam<CullCase> {};

TEST_P(CullTreeCases, MarkWhatTheFrustumHolds) {
  const CullCase& c = GetParam();
  MapData map = RoomFixture();
  if (c.change) c.change(map);
  ASSERT_EQ(LoadBytesCapturing(SerializeMap(map), nullptr), 0);
  ResetFrameSets(&sets, Map());
  FrustumPlane planes[FrustumPlaneCount];
  ViewFrom(c.camera, c.angles, planes);
  std::fill(sets.visibleLeafBits.begin(), sets.visibleLeafBits.end(), c.leavesVisible ? 0xFF : 0);
  sets.boxTests = 0;
  CullTree(Map(), &sets, planes);
  if (c.boxTests >= 0) {
    EXPECT_EQ(sets.boxTests, c.boxTests);
  }
  EXPECT_EQ(sets.nodeMarks, c.nodeMarks);
  EXPECT_EQ(sets.markedFaceBits[0], c.faceBits);
}

INSTANTIATE_TEST_SUITE_P(Room, CullTreeCases, testing::ValuesIn(cullCases),
                         [](const testing::TestParamInfo<CullCase>& info) { return std::string(info.param.name); });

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
