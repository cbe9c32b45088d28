// The colour-file finder: the current folder first, then beside the map,
// then the installed share folder; and the message naming the places tried.
#include "shell/colour_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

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
}  // namespace
