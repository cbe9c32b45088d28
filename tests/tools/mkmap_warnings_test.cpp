// vantry-mkmap's warnings (the build still succeeds): open space in parts
// that do not touch, a map with no light that would be nearly black, the
// viewer's start in solid space. And layouts too large for the file,
// refused naming the box that makes them so.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/tools/mkmap_test_support.h"

namespace {
struct BuildRun {
  int status;
  std::string errors;  // standard error alone
  std::string printed; // standard output alone
};

BuildRun BuildLayout(const std::string& text, const std::string& options = "") {
  std::string dir = TemporaryFolder("layout");
  WriteFileBytes(dir + "/room.layout", std::vector<uint8_t>(text.begin(), text.end()));
  std::string command = "cd " + ShellQuote(dir) + " && " + ShellQuote(MkMapPath()) + " " + options + " room.layout room.bsp";
  BuildRun run;
  run.status = RunCommand("{ " + command + " 2>&1 >/dev/null; }", &run.errors);
  RunCommand("{ " + command + " 2>/dev/null; }", &run.printed);
  EXPECT_EQ(std::filesystem::exists(dir + "/room.bsp"), run.status == 0) << text;
  return run;
}

// A lit room around the viewer's start, warning-free.
const std::string litRoom = "box 0 0 0 1024 512 256\nlight 500 240 100 300\n";
}  // namespace

TEST(MkMapWarnings, ALitConnectedLayoutAroundTheStartBuildsSilently) {
  BuildRun run = BuildLayout(litRoom + "box 1024 0 0 1200 128 128\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.printed.rfind("room.bsp: ", 0), 0u) << run.printed;
}

TEST(MkMapWarnings, EachWarningIsOneLineAndTheBuildSucceeds) {
  struct Case {
    std::string layout;
    std::string options;
    std::string errors;
  } cases[] = {
      // A box apart, and one touching only along an edge: two more parts.
      {litRoom + "box 2000 0 0 2100 100 100\nbox 1024 512 0 1100 600 100\n", "",
       "vantry-mkmap: room.layout:3: warning: the open space is in 3 separate parts; this box begins one that the "
       "player start cannot reach (boxes are joined only where they overlap or share part of a face)\n"
       "vantry-mkmap: room.layout:4: warning: the open space is in 3 separate parts; this box begins one that the "
       "player start cannot reach (boxes are joined only where they overlap or share part of a face)\n"},
      {"box 0 0 0 1024 512 256\n", "",
       "vantry-mkmap: room.layout: warning: no light and ambient 20 (the default): the map will be nearly black; "
       "add a light line or raise the ambient to 40 or more\n"},
      {"ambient 39\nbox 0 0 0 1024 512 256\n", "--quiet",
       "vantry-mkmap: room.layout:1: warning: no light and ambient 39: the map will be nearly black; add a light "
       "line or raise the ambient to 40 or more\n"},
      {"box 0 0 0 256 256 128\nlight 128 128 64 200\n", "",
       "vantry-mkmap: room.layout: warning: the viewer's default start (500, 240, 100) is in solid space, where "
       "nothing can be seen; the map's player start is 128 128 48 (a 'start X Y Z' line sets it): open the map "
       "with 'vantry --start' to begin there\n"},
      {"box 0 0 0 256 256 128\nlight 128 128 64 200\nstart 30 40 50\n", "",
       "vantry-mkmap: room.layout:3: warning: the viewer's default start (500, 240, 100) is in solid space, where "
       "nothing can be seen; open the map with 'vantry --start' to begin at this start\n"},
  };
  for (const Case& c : cases) {
    BuildRun run = BuildLayout(c.layout, c.options);
    EXPECT_EQ(run.status, 0) << c.layout;
    EXPECT_EQ(run.errors, c.errors);
    // --quiet silences the success line only.
    EXPECT_EQ(run.printed.empty(), c.options == "--quiet") << run.printed;
  }
}

TEST(MkMapWarnings, NoDarknessWarningWhereTheLightIsNotTracedOrTheAmbientIsEnough) {
  EXPECT_EQ(BuildLayout("ambient 40\nbox 0 0 0 1024 512 256\n").errors, "");
  EXPECT_EQ(BuildLayout("box 0 0 0 1024 512 256\n", "--no-light").errors, "");
}

TEST(MkMapWarnings, ManySeparatePartsAreNamedUpToALimit) {
  std::string layout = litRoom;
  for (int i = 0; i < 12; ++i) layout += "box " + std::to_string(2000 + 200 * i) + " 0 0 " + std::to_string(2100 + 200 * i) + " 100 100\n";
  BuildRun run = BuildLayout(layout);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 11) << run.errors;
  EXPECT_NE(run.errors.find("room.layout:12: warning: the open space is in 13 separate parts"), std::string::npos)
      << run.errors;
  EXPECT_EQ(run.errors.find("room.layout:13:"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("vantry-mkmap: room.layout: warning: and 2 more separate parts\n"), std::string::npos)
      << run.errors;
}

TEST(MkMapWarnings, BoxesCoveredByLaterBoxesBelongToTheirPart) {
  // The second box lies inside the first: one part, no warning.
  EXPECT_EQ(BuildLayout(litRoom + "box 10 10 10 20 20 20\n").errors, "");
}

TEST(MkMapLimits, ALayoutTooLargeForTheFileIsRefusedNamingTheBox) {
  struct Case {
    std::string layout;
    std::string message;
  } cases[] = {
      {"box -16384 -16384 -16384 16384 16384 16384\n",
       "vantry-mkmap: room.layout:1: the map is too large: 114264 faces, at most 65535 (this box alone makes "
       "114264); faces are cut into pieces of at most 240 units\n"},
      // Each of these cubes alone makes 28566 faces; the third takes the
      // count past the limit.
      {"box 1 1 1 16384 16384 16384\n"
       "box -16384 1 1 -1 16384 16384\n"
       "box 1 -16384 1 16384 -1 16384\n",
       "vantry-mkmap: room.layout:3: the map is too large: 85698 faces, at most 65535 (the boxes up to this one "
       "make 85698); faces are cut into pieces of at most 240 units\n"},
  };
  for (const Case& c : cases) {
    BuildRun run = BuildLayout(c.layout);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors.rfind(c.message, 0), 0u) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
  }
}

TEST(MkMapLimits, TooManyGridCellsAreRefusedNamingTheBoxBeforeTheGridIsMade) {
  std::string layout;
  for (int i = 0; i < 300; ++i) {
    int x = 7 * i, y = 11 * i, z = 13 * i;
    layout += "box " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " +
              std::to_string(x + 5) + " " + std::to_string(y + 5) + " " + std::to_string(z + 5) + "\n";
  }
  BuildRun run = BuildLayout(layout);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("grid cells, more than 16777216, from this box on; use fewer distinct box coordinates"),
            std::string::npos)
      << run.errors;
  // Two planes a box on each axis, and the split lines every 240 units in
  // between: 255 x 257 x 258 planes (256 x 258 x 259 cells) at box 126,
  // 253 x 255 x 256 at box 125.
  EXPECT_EQ(run.errors.rfind("vantry-mkmap: room.layout:126: ", 0), 0u) << run.errors;
}
