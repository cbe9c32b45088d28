#include "visibility/leaf_visibility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/bitset.h"
#include "map/map_writer.h"
#include "tests/support/test_support.h"
#include "visibility/frame_sets.h"

namespace {
const float inside[3] = {128, 128, 128};
FrameSets sets;

// The room fixture with `leaves` leaves (the extra ones solid, without rows)
// and leaf 1's row replaced.
void LoadRoomWithRow(int32_t leaves, std::vector<uint8_t> row, int32_t offset = 0) {
  MapData map = RoomFixture();
  while (static_cast<int32_t>(map.leaves.size()) < leaves) map.leaves.push_back(map.leaves[0]);
  map.visibilityData = std::move(row);
  map.leaves[1].visibilityOffset = offset;
  ASSERT_EQ(LoadBytesCapturing(SerializeMap(map), nullptr), 0);
  ResetFrameSets(&sets, Map());
}

std::vector<int32_t> VisibleLeaves() {
  std::vector<int32_t> leaves;
  const std::vector<uint8_t>& bits = sets.visibleLeafBits;
  for (int32_t k = 0; k < static_cast<int32_t>(bits.size()) * 8; ++k) {
    if (TestBit(bits.data(), k)) leaves.push_back(k);
  }
  return leaves;
}
}  // namespace

TEST(PointPlaneSide, OnThePlaneCountsAsInFront) {
  MapPlane plane{{0, 1, 0}, 5, 1};
  const float on[3] = {3, 5, -7};
  const float behind[3] = {3, 4.999f, -7};
  EXPECT_EQ(PointPlaneSide(on, plane), 0);
  EXPECT_EQ(PointPlaneSide(behind, plane), 1);
  ASSERT_EQ(LoadBytesCapturing(RoomFixtureBytes(), nullptr), 0);
  const float onWall[3] = {0, 128, 128};  // on plane x = 0: the front, inside
  const float outside[3] = {-1, 128, 128};
  EXPECT_EQ(FindViewLeaf(Map(), onWall), 1);
  EXPECT_EQ(FindViewLeaf(Map(), outside), 0);
}

// Each case: the room with `leaves` leaves and leaf 1's row replaced, the
// camera, and what MarkVisibleLeaves returns and marks.
struct RowCase {
  const char* name;
  int32_t leaves;
  std::vector<uint8_t> row;
  int32_t offset;  // leaf 1's visibility offset
  bool inRoom;     // the camera in leaf 1, else outside in leaf 0
  int32_t hasRow;
  std::vector<int32_t> visible;
};

const RowCase rowCases[] = {
    {"DecodesTheRunLengthRow", 20, {0x05, 0x00, 0x01, 0x81}, 0, true, 1, {1, 3, 17, 24}},
    {"ZeroCountPairAdvancesTwoBytesAndNoLeaf", 20, {0x00, 0x00, 0x02, 0x00, 0x01, 0x01}, 0, true, 1, {2, 17}},
    {"TheZerosCountPastTheEndCutsTheRowShort", 40, {0x03, 0x00}, 0, true, 1, {1, 2}},
    {"ARowStartingAtACountByte", 40, {0xFF, 0x00, 0x02, 0x80}, 2, true, 1, {2, 16}},
    {"TheViewLeafIsVisibleOnlyIfItsRowSaysSo", 10, {0x02}, 0, true, 1, {2}},
    // The row is read a byte at a time: the last byte marks all eight of
    // its leaves, past the map's count too (the set has room for them).
    {"TheLastByteMarksAllEightOfItsLeaves", 4, {0xFF, 0xFF}, 0, true, 1, {1, 2, 3, 4, 5, 6, 7, 8}},
    {"NoRowInLeafZero", 2, {0x01}, 0, false, 0, {}},
    {"NoRowForANegativeOffset", 2, {0x01}, -1, true, 0, {}},
};

class MarkVisibleLeavesRows : public testing::TestWithParam<RowCase> {};

TEST_P(MarkVisibleLeavesRows, MarkWhatTheRowSays) {
  const RowCase& c = GetParam();
  LoadRoomWithRow(c.leaves, c.row, c.offset);
  std::fill(sets.visibleLeafBits.begin(), sets.visibleLeafBits.end(), 0xFF);  // cleared first
  const float outside[3] = {-10, 128, 128};
  EXPECT_EQ(MarkVisibleLeaves(Map(), &sets, c.inRoom ? inside : outside), c.hasRow);
  EXPECT_EQ(VisibleLeaves(), c.visible);
}

INSTANTIATE_TEST_SUITE_P(Rows, MarkVisibleLeavesRows, testing::ValuesIn(rowCases),
                         [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

TEST(MarkLeafFaces, FacesListedTwiceAreMarkedOnce) {
  MapData map = RoomFixture();
  map.faceList = {0, 3, 3, 5, 0, 0};
  ASSERT_EQ(LoadBytesCapturing(SerializeMap(map), nullptr), 0);
  ResetFrameSets(&sets, Map());
  MarkLeafFaces(Map(), &sets, 1);
  EXPECT_EQ(sets.markedFaceBits[0], 0b101001);
  MarkLeafFaces(Map(), &sets, 0);  // lists nothing
  EXPECT_EQ(sets.markedFaceBits[0], 0b101001);
}
