// vantry-mapinfo: the lump table of any file, and the viewer's own verdict.
#include <gtest/gtest.h>

#include <cstring>

#include "map/map_writer.h"
#include "tests/support/test_support.h"

namespace {
const std::string mapinfo = std::string(VANTRY_BINARY_DIR) + "/tools/mapinfo/vantry-mapinfo";

int RunMapInfo(const std::string& arguments, std::string* output) {
  return RunCommand(mapinfo + " " + arguments, output);
}
}  // namespace

TEST(MapInfo, ValidMapsPassAndBrokenOnesGetTheViewersReport) {
  std::string dir = TemporaryFolder("maps");
  WriteFileBytes(dir + "/room.bsp", RoomFixtureBytes());
  MapData broken = RoomFixture();
  broken.nodes[0].children[0] = 99;
  WriteFileBytes(dir + "/broken.bsp", SerializeMap(broken));
  std::string output;
  EXPECT_EQ(RunMapInfo(dir + "/room.bsp", &output), 0) << output;
  EXPECT_NE(output.find("  5  nodes               5836        144          6\n"), std::string::npos) << output;
  EXPECT_NE(output.find("valid: 6 planes, 6 nodes, 2 leaves, 6 faces, 1 textures"), std::string::npos)
      << output;
  EXPECT_EQ(RunMapInfo(dir + "/broken.bsp", &output), 1);
  EXPECT_NE(output.find("version 29\n"), std::string::npos) << output;
  EXPECT_NE(output.find("************ ERROR ************\n"
                        "LoadBSPFile: node 0 has child 99, outside the 6 nodes and 2 leaves\n"),
            std::string::npos)
      << output;
  EXPECT_EQ(RunMapInfo(dir + "/missing.bsp", &output), 1);
  EXPECT_EQ(RunMapInfo("", &output), 2);
  EXPECT_EQ(RunMapInfo("--help", &output), 0);
}

TEST(MapInfo, SharedMapsAreValid) {
  std::string dir;
  SHARED_MAP_OR_SKIP("", dir);
  for (const char* map : {"tiny.bsp", "box.bsp", "rooms.bsp"}) {
    std::string output;
    EXPECT_EQ(RunMapInfo(dir + map, &output), 0) << map << ": " << output;
    EXPECT_NE(output.find("valid: "), std::string::npos) << map;
  }
}
