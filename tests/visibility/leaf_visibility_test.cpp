#include "visibility/leaf_visibility.h"

#include <gtest/gtest.h>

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

TEST(MarkVisibleLeaves, DecodesTheRunLengthRow) {
  LoadRoomWithRow(20, {0x05, 0x00, 0x01, 0x81});
  EXPECT_EQ(MarkVisibleLeaves(Map(), &sets, inside), 1);
  EXPECT_EQ(VisibleLeaves(), (std::vector<int32_t>{1, 3, 17, 24}));
}

TEST(MarkVisibleLeaves, ZeroCountPairAdvancesTwoBytesAndNoLeaf) {
  LoadRoomWithRow(20, {0x00, 0x00, 0x02, 0x00, 0x01, 0x01});
  EXPECT_EQ(MarkVisibleLeaves(Map(), &sets, inside), 1);
  EXPECT_EQ(VisibleLeaves(), (std::vector<int32_t>{2, 17}));
}

TEST(MarkVisibleLeaves, RowCutShortByTheEndOfTheData) {
  LoadRoomWithRow(40, {0x03, 0x00});  // the zero's count lies past the end
  EXPECT_EQ(MarkVisibleLeaves(Map(), &sets, inside), 1);
  EXPECT_EQ(VisibleLeaves(), (std::vector<int32_t>{1, 2}));
  LoadRoomWithRow(40, {0xFF, 0x00, 0x02, 0x80}, 2);  // starts at the count byte
  EXPECT_EQ(MarkVisibleLeaves(Map(), &sets, inside), 1);
  EXPECT_EQ(VisibleLeaves(), (std::vector<int32_t>{2, 16}));
}

TEST(MarkVisibleLeaves, NoRowInLeafZeroOrForANegativeOffset) {
  LoadRoomWithRow(2, {0x01});
  const float outside[3] = {-10, 128, 128};
  sets.visibleLeafBits[0] = 0xFF;
  EXPECT_EQ(MarkVisibleLeaves(Map(), &sets, outside), 0);
  EXPECT_TRUE(VisibleLeaves().empty());
  LoadRoomWithRow(2, {0x01}, -1);
  EXPECT_EQ(MarkVisibleLeaves(Map(), &sets, inside), 0);
  EXPECT_TRUE(VisibleLeaves().empty());
}

TEST(MarkVisibleLeaves, TheViewLeafIsVisibleOnlyIfItsRowSaysSo) {
  LoadRoomWithRow(10, {0x02});
  EXPECT_EQ(MarkVisibleLeaves(Map(), &sets, inside), 1);
  EXPECT_EQ(VisibleLeaves(), (std::vector<int32_t>{2}));
}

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
