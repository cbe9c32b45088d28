// The colour-file finder: the current folder first, then beside the map,
// then the installed share folder; and the message naming the places tried.
#include "shell/colour_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/headless.h"
#include "shell/startup.h"
#include "tests/support/test_support.h"

namespace {
// Runs the test from a folder of its own, and goes back afterwards.
class ColourFiles : public testing::Test {
 protected:
  void SetUp() override {
    here = TemporaryFolder("here");
    maps = TemporaryFolder("maps");
    previous = std::filesystem::current_path();
    std::filesystem::current_path(here);
  }
  void TearDown() override { std::filesystem::current_path(previous); }

  std::string here, maps;
  std::filesystem::path previous;
};

TEST_F(ColourFiles, TheCurrentFolderComesFirstThenTheMapsFolder) {
  std::string map = maps + "/a.bsp";
  EXPECT_EQ(FindColourFile("palette.lmp", map), std::nullopt);
  WriteColourFiles(maps);
  EXPECT_EQ(FindColourFile("palette.lmp", map), maps + "/palette.lmp");
  EXPECT_EQ(FindColourFile("colormap.lmp", map), maps + "/colormap.lmp");
  WriteFileBytes(here + "/palette.lmp", std::vector<uint8_t>(768));
  EXPECT_EQ(FindColourFile("palette.lmp", map), "palette.lmp");
  EXPECT_EQ(FindColourFile("colormap.lmp", map), maps + "/colormap.lmp");  // each file on its own
  // A folder of that name is no colour file.
  std::filesystem::create_directory(here + "/colormap.lmp");
  EXPECT_EQ(FindColourFile("colormap.lmp", map), maps + "/colormap.lmp");
}

TEST_F(ColourFiles, TheMessageNamesEveryPlaceTriedAndTheOption) {
  // The test program lies in the build folder's tests/: its share folder
  // would be the build folder's share/vantry, which does not exist and is
  // not tried (the installed programs' test tries the real one).
  EXPECT_EQ(InstalledShareFolder(), (std::filesystem::path(VANTRY_BINARY_DIR) / "share/vantry").string());
  EXPECT_EQ(ColourFileMissing("palette.lmp", maps + "/a.bsp", "--palette"),
            "no palette.lmp found: tried ./palette.lmp, " + maps + "/palette.lmp; give --palette FILE");
  // A map in the current folder is not looked for twice.
  EXPECT_EQ(ColourFilePlaces("colormap.lmp", "a.bsp"), std::vector<std::string>{"colormap.lmp"});
  EXPECT_EQ(ColourFilePlaces("colormap.lmp", here + "/a.bsp"), std::vector<std::string>{"colormap.lmp"});
}

// vantry <bspfile> with the colour files beside the map runs; with none
// anywhere it gives the located report naming the bare file, and with
// options the one-line refusal naming the places tried.
TEST_F(ColourFiles, TheRunFindsThemBesideTheMapOrGivesItsReportOrNamesThePlaces) {
  WriteFileBytes(maps + "/room.bsp", RoomFixtureBytes());
  RunOptions bare;
  bare.mapPath = maps + "/room.bsp";
  bare.start.position[0] = bare.start.position[1] = bare.start.position[2] = 128;
  bare.bareCommandLine = true;
  ResetHeadless();
  Headless().onShow = [](int) { QueueKeys("Q"); };
  {
    FatalThrows throws;
    testing::internal::CaptureStdout();
    int status = 0;
    try {
      RunVantry(bare);
    } catch (const FatalExit& exit) {
      status = exit.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error (MAIN line 110): Couldn't read palette.lmp\n\n");
  }
  RunOptions withOptions = bare;
  withOptions.bareCommandLine = false;
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunVantry(withOptions), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vantry: no palette.lmp found: tried ./palette.lmp, " + maps + "/palette.lmp; give --palette FILE\n");

  WriteColourFiles(maps);
  ResetHeadless();
  Headless().onShow = [](int) { QueueKeys("Q"); };
  EXPECT_EQ(RunVantry(bare), 0);
  EXPECT_EQ(Headless().framesShown, 1);
  EXPECT_EQ(Headless().dac.entries[255][0], 63);  // the grey test palette beside the map
  Headless().onShow = nullptr;
}
}  // namespace
