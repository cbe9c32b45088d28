// The vantry program itself on arguments and maps it must refuse: all of
// these end before any window opens.
#include <gtest/gtest.h>

#include <filesystem>

#include "map/map_writer.h"
#include "tests/support/test_support.h"

namespace {
// The directory is a macro fixed when the test is compiled, so the program is not looked up on
// PATH. Each test checks that this file exists before running it and skips itself otherwise.
const std::string vantry = std::string(VANTRY_BINARY_DIR) + "/shell/vantry";

// The arguments are appended as one unquoted string, so callers separate them with spaces, and an
// empty string means a run without arguments. The return value is compared with the exit status,
// and the text lands in *output.
int RunVantryProgram(const std::string& arguments, std::string* output) {
  return RunCommand(vantry + " " + arguments, output);
}
}  // namespace

TEST(VantryProgram, RefusesWrongArgumentsAndBrokenMaps) {
  // The skip must come first: without the program every case below would fail for a reason that
  // has nothing to do with its arguments.
  if (!std::filesystem::exists(vantry)) GTEST_SKIP() << "vantry was not built (no SDL2)";
  std::string dir = TemporaryFolder("maps");
  MapData broken = RoomFixture();
  // The room has 6 surface infos, so 0 to 5 are valid and 40 is out of range. The file is
  // otherwise well formed, so the loader gets as far as checking the references of face 2.
  broken.faces[2].surfaceInfoIndex = 40;
  WriteFileBytes(dir + "/broken.bsp", SerializeMap(broken));
  std::vector<uint8_t> cut = RoomFixtureBytes();
  // Half the bytes keep the start of the file but lose data it refers to. The case for this file
  // therefore expects a complaint about a lump, without fixing which one.
  cut.resize(cut.size() / 2);
  WriteFileBytes(dir + "/cut.bsp", cut);
  // The output field holds only the beginning of the expected text, which lets "vantry 1." match
  // whatever follows in the version line. A case that pairs a bad option with a broken map, such
  // as --shots with a missing folder, expects status 2: options are judged before the map is
  // loaded.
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
      // With options, the tools' convention: usage errors exit 2.
      {"--bogus " + dir + "/broken.bsp", 2, "vantry: unknown option --bogus (see --help)\n"},
      {"--position 1,2 x.bsp", 2,
       "vantry: --position wants X,Y,Z: three numbers of at most 1e9 in size, not '1,2'\n"},
      {"--start", 2, "vantry: no map file given (see --help)\n"},
      {"--start a.bsp b.bsp", 2, "vantry: more than one map file given (see --help)\n"},
      {"--start --angles 0,0,1 a.bsp", 2,
       "vantry: --start takes the map's own position and facing; give it without --angles\n"},
      {"--start " + dir + "/none.bsp", 1,
       "************ ERROR ************\nError opening " + dir + "/none.bsp: No such file or directory\n"},
      {"--shots " + dir + "/none " + dir + "/broken.bsp", 2,
       "vantry: --shots wants an existing folder, not '" + dir + "/none'\n"},
      {"--mouse-speed 0 x.bsp", 2, "vantry: --mouse-speed wants a whole number 1..1024, not '0'\n"},
      {"--scale 0 a.bsp", 2, "vantry: --scale wants a whole number from 1 to 12, not '0'\n"},
      {"--scale 13 a.bsp", 2, "vantry: --scale wants a whole number from 1 to 12, not '13'\n"},
      {"--size 10x10 a.bsp", 2,
       "vantry: --size wants WxH, W from 64 to 7680 and H from 64 to 4320, or window, not '10x10'\n"},
      {"--size 7681x100 a.bsp", 2,
       "vantry: --size wants WxH, W from 64 to 7680 and H from 64 to 4320, or window, not '7681x100'\n"},
      {"--size 1920x a.bsp", 2,
       "vantry: --size wants WxH, W from 64 to 7680 and H from 64 to 4320, or window, not '1920x'\n"},
      {"--scale 2 --size 640x480 a.bsp", 2,
       "vantry: --scale and --size both choose the frame's size; give one of them\n"},
      {"--size window --scale 3 a.bsp", 2,
       "vantry: --scale and --size both choose the frame's size; give one of them\n"},
      {"--threads 300 a.bsp", 2, "vantry: --threads wants a whole number from 1 to 256, not '300'\n"},
      {"--version", 0, "vantry 1."},
      {"--help", 0, "Usage: vantry [options] <bspfile>\n"},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(RunVantryProgram(c.arguments, &output), c.status) << c.arguments;
    // substr clamps to the length of the output, so a shorter output fails the comparison instead
    // of throwing.
    EXPECT_EQ(output.substr(0, c.output.size()), c.output) << c.arguments;
  }
}

TEST(VantryProgram, StartWithoutAPlayerStartIsRefusedBeforeTheWindowOpens) {
  if (!std::filesystem::exists(vantry)) GTEST_SKIP() << "vantry was not built (no SDL2)";
  std::string dir = TemporaryFolder("maps");
  // The room is written whole, so loading succeeds and the run reaches the search for a player
  // start.
  WriteFileBytes(dir + "/room.bsp", RoomFixtureBytes());
  std::string output;
  // No display is reachable: a window that opened would be reported instead.
  EXPECT_EQ(RunVantryProgram("--start " + dir + "/room.bsp", &output), 1);
  // Here the whole output is compared, not just its beginning, so any additional line fails the
  // test.
  EXPECT_EQ(output, "vantry: " + dir + "/room.bsp: the map has no player start (an info_player_start "
                    "entity with an origin)\n");
}

TEST(VantryProgram, HelpListsTheOptionsAndTheKeys) {
  if (!std::filesystem::exists(vantry)) GTEST_SKIP() << "vantry was not built (no SDL2)";
  std::string output;
  ASSERT_EQ(RunVantryProgram("--help", &output), 0);
  // The texts may stand anywhere and in any order, but the spaces inside one, as after "Escape or
  // Q", must match exactly.
  for (const char* text : {"--position X,Y,Z", "--angles P,R,Y", "--start", "--palette FILE",
                           "--colormap FILE", "--shots DIR", "--mouse-speed N", "Escape or Q     quit",
                           "Up / Down", "F12", "Alt+Enter", "positive pitch looks down"}) {
    EXPECT_NE(output.find(text), std::string::npos) << text;
  }
}
