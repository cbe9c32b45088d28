// vantry-mkpalette: the palette's ramps, a colour map that runs from twice the
// brightness (row 0) to black (row 63), and the same bytes on every run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/tools/mkmap_test_support.h"
#include "tools/mkpalette/palette.h"

namespace {
// Adds the three bytes of one entry without weighting, so the result runs from 0 for black to 765
// for full white. An entry starts at byte 3 * index, so index must stay within 0..255 for a
// 768-byte palette.
int Brightness(const std::vector<uint8_t>& palette, int index) {
  return palette[3 * index] + palette[3 * index + 1] + palette[3 * index + 2];
}

struct ColourFiles {
  std::vector<uint8_t> palette, colourMap;
};

// The function returns a value, so it can use EXPECT but not ASSERT, and it goes on to read the
// files even after a failed run. Tests that index the bytes therefore assert the sizes first.
ColourFiles WriteColours(const std::string& folder) {
  std::string output;
  EXPECT_EQ(RunCommand(ShellQuote(MkPalettePath()) + " " + ShellQuote(folder), &output), 0) << output;
  return ColourFiles{ReadFileBytes(folder + "/palette.lmp"), ReadFileBytes(folder + "/colormap.lmp")};
}
}  // namespace

TEST(MkPalette, WritesSixteenRampsFromBlack) {
  ColourFiles files = WriteColours(TemporaryFolder("colours"));
  // 256 colours of three bytes make 768, and 64 rows of 256 entries make 16384. ASSERT ends the
  // test here, since the reads below would run past the end of a short file.
  ASSERT_EQ(files.palette.size(), 768u);
  ASSERT_EQ(files.colourMap.size(), 16384u);
  EXPECT_EQ(Brightness(files.palette, 0), 0);
  EXPECT_EQ(Brightness(files.palette, 15), 3 * 255);
  for (int ramp = 0; ramp < 16; ++ramp) {
    for (int shade = 1; shade < 16; ++shade) {
      // Shades start at 1, so no comparison crosses into the ramp before: ramp 2, shade 1 compares
      // entry 33 with entry 32.
      EXPECT_GT(Brightness(files.palette, 16 * ramp + shade), Brightness(files.palette, 16 * ramp + shade - 1))
          << "ramp " << ramp << " shade " << shade;
    }
  }
}

TEST(MkPalette, ColourMapRunsFromBrightestToBlack) {
  ColourFiles files = WriteColours(TemporaryFolder("colours"));
  ASSERT_EQ(files.colourMap.size(), 16384u);
  const std::vector<uint8_t>& palette = files.palette;
  const uint8_t* map = files.colourMap.data();
  long previous = -1;
  for (int row = 0; row < 64; ++row) {
    long total = 0;
    for (int j = 0; j < 256; ++j) total += Brightness(palette, map[256 * row + j]);
    if (row > 0) {
      EXPECT_LE(total, previous) << "row " << row;
    }
    previous = total;
  }
  for (int j = 0; j < 256; ++j) {
    EXPECT_EQ(map[256 * 63 + j], 0) << "row 63, colour " << j;
    // Row 31 is each colour at its own brightness: an entry of equal colour.
    int same = map[256 * 31 + j];
    for (int c = 0; c < 3; ++c) EXPECT_EQ(palette[3 * same + c], palette[3 * j + c]) << "colour " << j;
    // Where the palette holds a colour twice, the lower index must be the one chosen, so the entry
    // may come before j but not after it.
    EXPECT_LE(same, j);
    // Row 0 is at least as bright as the colour itself.
    EXPECT_GE(Brightness(palette, map[j]), Brightness(palette, j)) << "colour " << j;
  }
  // Entry 71 must gain more than 100 in its sum of channels. The check in the loop would also pass
  // for a row 0 that changed nothing; this one would not.
  EXPECT_GT(Brightness(palette, map[16 * 4 + 7]), Brightness(palette, 16 * 4 + 7) + 100);
}

TEST(MkPalette, SameBytesOnEveryRun) {
  ColourFiles first = WriteColours(TemporaryFolder("first"));
  ColourFiles second = WriteColours(TemporaryFolder("second"));
  EXPECT_EQ(first.palette, second.palette);
  EXPECT_EQ(first.colourMap, second.colourMap);
  EXPECT_EQ(first.palette, MakePalette());
  EXPECT_EQ(first.colourMap, MakeColourMap(MakePalette()));
}

TEST(MkPalette, NearestIndexPrefersTheLowestOnATie) {
  std::vector<uint8_t> palette(768, 0);
  palette[3 * 5] = palette[3 * 9] = 200;  // two equal reds
  // 190 is 10 away from both reds, so the lower index, 5, must win. Black then matches entry 0 and
  // the other unset entries exactly, and again the lowest is wanted.
  EXPECT_EQ(NearestPaletteIndex(palette, 190, 0, 0), 5);
  EXPECT_EQ(NearestPaletteIndex(palette, 0, 0, 0), 0);
}

TEST(MkPalette, HelpAndErrors) {
  std::string output;
  EXPECT_EQ(RunCommand(ShellQuote(MkPalettePath()) + " --help", &output), 0);
  EXPECT_NE(output.find("Usage: vantry-mkpalette"), std::string::npos) << output;
  EXPECT_EQ(RunCommand(ShellQuote(MkPalettePath()), &output), 2);
  EXPECT_EQ(output, "vantry-mkpalette: no folder given (see --help)\n");
  EXPECT_EQ(RunCommand(ShellQuote(MkPalettePath()) + " a b", &output), 2);
  EXPECT_EQ(output, "vantry-mkpalette: more than one folder given (see --help)\n");
  EXPECT_EQ(RunCommand(ShellQuote(MkPalettePath()) + " --bogus a", &output), 2);
  EXPECT_EQ(output, "vantry-mkpalette: unknown option --bogus (see --help)\n");
  std::string folder = TemporaryFolder("blocked");
  WriteFileBytes(folder + "/file", {1});
  EXPECT_EQ(RunCommand(ShellQuote(MkPalettePath()) + " " + ShellQuote(folder + "/file"), &output), 1);
  EXPECT_EQ(output, "vantry-mkpalette: cannot make the folder " + folder + "/file: it is not a folder\n");
  std::filesystem::create_symlink("nowhere", folder + "/dangling");
  EXPECT_EQ(RunCommand(ShellQuote(MkPalettePath()) + " " + ShellQuote(folder + "/dangling"), &output), 1);
  EXPECT_EQ(output, "vantry-mkpalette: cannot make the folder " + folder +
                        "/dangling: it is a symbolic link to nowhere, which does not exist\n");
  // An empty name would mean the current folder.
  EXPECT_EQ(RunCommand("cd " + ShellQuote(folder) + " && " + ShellQuote(MkPalettePath()) + " ''", &output), 1);
  EXPECT_EQ(output, "vantry-mkpalette: cannot write into '': the folder name is empty\n");
  // The command ran inside this folder, so a tool that took the empty name as the current folder
  // would have left its palette here.
  EXPECT_FALSE(std::filesystem::exists(folder + "/palette.lmp"));
}

// The second file fails: the first is not left behind either.
TEST(MkPalette, AFailedWriteLeavesNeitherFile) {
  std::string folder = TemporaryFolder("full");
  // Opening /dev/full works but writing to it fails for lack of space, so the error comes from the
  // write itself.
  std::filesystem::create_symlink("/dev/full", folder + "/colormap.lmp");
  std::string output;
  EXPECT_EQ(RunCommand(ShellQuote(MkPalettePath()) + " " + ShellQuote(folder), &output), 1);
  EXPECT_EQ(output, "vantry-mkpalette: cannot write " + folder + "/colormap.lmp: No space left on device\n");
  EXPECT_EQ(FolderListing(folder), std::vector<std::string>{"colormap.lmp"});
}
