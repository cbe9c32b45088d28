#include "shell/start_point.h"

#include <gtest/gtest.h>

#include <cmath>

#include "map/loader.h"
#include "map/map_writer.h"
#include "tests/support/test_support.h"

namespace {
void LoadRoomWithEntities(const std::string& text) {
  MapData map = RoomFixture();
  map.lump0Bytes.assign(text.begin(), text.end());
  map.lump0Bytes.push_back(0);
  map.lump0Size = static_cast<int32_t>(map.lump0Bytes.size());
  std::vector<uint8_t> bytes = SerializeMap(map);
  FatalThrows throws;
  LoadBSPBytes("room.bsp", bytes.data(), static_cast<int32_t>(bytes.size()));
}
}  // namespace

TEST(UseMapStart, TakesTheOriginAndTurnsTheEditorAngleIntoYaw) {
  struct Case {
    const char* angle;  // nullptr: no angle key
    uint16_t yaw;
  } cases[] = {{"90", 0}, {"0", 16384}, {"180", 49152}, {nullptr, 16384}};
  for (const Case& c : cases) {
    std::string text = "{ \"classname\" \"worldspawn\" }\n{ \"classname\" \"info_player_start\" "
                       "\"origin\" \"128 40 100\"";
    if (c.angle != nullptr) text += std::string(" \"angle\" \"") + c.angle + "\"";
    LoadRoomWithEntities(text + " }");
    ViewerStart start;
    start.angles = {7, 7, 7};
    std::string error;
    ASSERT_TRUE(UseMapStart(&start, &error)) << error;
    EXPECT_EQ(start.position[0], 128);
    EXPECT_EQ(start.position[1], 40);
    EXPECT_EQ(start.position[2], 100);
    EXPECT_EQ(start.angles.pitch, 0);
    EXPECT_EQ(start.angles.roll, 0);
    EXPECT_EQ(start.angles.yaw, c.yaw) << (c.angle ? c.angle : "none");
  }
}

TEST(UseMapStart, AMapWithoutAStartIsRefused) {
  LoadRoomWithEntities("{ \"classname\" \"worldspawn\" }");
  ViewerStart start;
  std::string error;
  EXPECT_FALSE(UseMapStart(&start, &error));
  EXPECT_EQ(error, "the map has no player start (an info_player_start entity with an origin)");
  EXPECT_EQ(start.position[0], 500);
}

TEST(UseMapStart, AnOriginBeyondWhatPositionTakesIsRefused) {
  struct Case {
    const char* origin;
    std::string error;  // "" when taken
  } cases[] = {
      {"1e9 -1e9 0", ""},
      {"1e12 0 0", "the player start's origin (1e+12 0 0) lies beyond 1e9 in size, outside any map"},
      {"0 -2e9 0", "the player start's origin (0 -2e+09 0) lies beyond 1e9 in size, outside any map"},
      {"0 0 1e40", "the player start's origin (0 0 1e+40) lies beyond 1e9 in size, outside any map"},
  };
  for (const Case& c : cases) {
    LoadRoomWithEntities(std::string("{ \"classname\" \"info_player_start\" \"origin\" \"") + c.origin +
                         "\" }");
    ViewerStart start;
    std::string error;
    EXPECT_EQ(UseMapStart(&start, &error), c.error.empty()) << c.origin;
    EXPECT_EQ(error, c.error);
    // Taken, the camera is there; refused, the start is left as it was.
    EXPECT_EQ(start.position[0], c.error.empty() ? 1e9f : 500.0f) << c.origin;
  }
}

TEST(ClosedStartWarning, SaysSoOnlyOutsideTheOpenRoom) {
  LoadRoomWithEntities("");
  float inside[3] = {128, 40, 128};
  float outside[3] = {500, 240, 100};
  float nowhere[3] = {NAN, 0, 0};
  EXPECT_EQ(ClosedStartWarning(inside, false), "");
  EXPECT_EQ(ClosedStartWarning(outside, false),
            "the camera starts at 500.0,240.0,100.0, in solid space or outside the map; "
            "--start puts it at the map's player start");
  EXPECT_EQ(ClosedStartWarning(outside, true),
            "the camera starts at 500.0,240.0,100.0, in solid space or outside the map");
  EXPECT_NE(ClosedStartWarning(nowhere, false), "");
}
