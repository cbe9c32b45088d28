// The vantry program itself on arguments and maps it must refuse: all of
// these end before any window opens.
#include <gtest/gtest.h>

#include <filesystem>

#include "map/map_writer.h"
#include "tests/support/test_support.h"

namespace {
const std::string vantry = std::string(VANTRY_BINARY_DIR) + "/shell/vantry";

int RunVantryProgram(const std::string& arguments, std::string* output) {
  return RunCommand(vantry + " " + arguments, output);
}
}  // namespace

TEST(VantryProgram, RefusesWrongArgumentsAndBrokenMaps) {
  if (!std::filesystem::exists(vantry)) GTEST_SKIP() << "vantry was not built (no SDL2)";
  std::string dir = TemporaryFolder("maps");
  MapData broken = RoomFixture();
  broken.faces[2].surfaceInfoIndex = 40;
  WriteFileBytes(dir + "/broken.bsp", SerializeMap(broken));
  std::vector<uint8_t> cut = RoomFixtureBytes();
  cut.resize(cut.size() / 2);
  WriteFileBytes(dir + "/cut.bsp", cut);
  struct Case {
    std::string arguments;
    int status;
    std::string output;
  } cases[] = {
      {"", 1, "Usage: vantry <bspfile>\n"},
      {"a.bsp b.bsp", 1, "Usage: vantry <bspfile>\n"},
      {dir + "/none.bsp", 1,
       "************ ERROR ************\nError opening " + dir + "/none.bsp: No such file or directory\n"},
      {dir + "/broken.bsp", 1,
       "************ ERROR ************\nLoadBSPFile: face 2 refers to surface info 40 of 6\n"},
      {dir + "/cut.bsp", 1, "************ ERROR ************\nLoadBSPFile: lump "},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(RunVantryProgram(c.arguments, &output), c.status) << c.arguments;
    EXPECT_EQ(output.substr(0, c.output.size()), c.output) << c.arguments;
  }
}
