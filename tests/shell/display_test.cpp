/*
 * Checks graphics mode switching, the loading of the palette and colour map, and the showing of
 * frames, against the headless platform's record instead of a screen. Most loading tests write
 * files into a temporary folder, pass it to Load, and compare the status, the captured output and
 * the warnings. What reached the display is read back from Headless(), which is shared by the
 * whole process and so is reset before each test.
 */
#include "shell/display.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/fatal.h"
#include "platform/headless.h"
#include "tests/support/test_support.h"
#include "texture/colour_map.h"

namespace {
class Display : public testing::Test {
 protected:
  void SetUp() override {
    ResetHeadless();
    // A fatal error inside Load goes back to text mode through this cleanup. Load never leaves the
    // mode itself, so the tests expecting mode 3 after a failure depend on it.
    SetFatalCleanup(LeaveGraphicsMode);
  }
  void TearDown() override { LeaveGraphicsMode(); }

  // Runs LoadPaletteAndColourMap in folder; returns the fatal status (0 if none).
  int Load(const std::string& folder, std::string* output) {
    // Has to live through the whole try block, so that a fatal error arrives as FatalExit and its
    // status can be returned.
    FatalThrows throws;
    // Started before the try and collected after the catch, so success and failure both end the
    // capture; googletest allows one stdout capture at a time.
    testing::internal::CaptureStdout();
    int status = 0;
    // A test may call Load twice; each call then shows its own warnings alone.
    warnings.clear();
    try {
      EnterGraphicsMode();
      LoadPaletteAndColourMap((folder + "/palette.lmp").c_str(), (folder + "/colormap.lmp").c_str(),
                              &warnings);
    } catch (const FatalExit& e) {
      status = e.status;
    }
    *output = testing::internal::GetCapturedStdout();
    return status;
  }

  std::vector<std::string> warnings;
};
}  // namespace

TEST_F(Display, LeavingBeforeEnteringDoesNothingAndTwiceSwitchesOnce) {
  LeaveGraphicsMode();
  EXPECT_EQ(Headless().modeSwitches, 0);
  EnterGraphicsMode();
  EXPECT_EQ(Headless().mode, 0x13);
  LeaveGraphicsMode();
  LeaveGraphicsMode();
  EXPECT_EQ(Headless().mode, 3);
  // One switch in and one out: the second leave adds none.
  EXPECT_EQ(Headless().modeSwitches, 2);
}

TEST_F(Display, PaletteBytesReachTheColourTableAsSixBitValues) {
  uint8_t palette[PaletteBytes] = {255, 4, 3};
  // Byte 767 is 255 * 3 + 2, the last component of the last entry. Each byte loses its low two
  // bits: 255 becomes 63, 4 becomes 1, 3 becomes 0 and 0x80 becomes 0x20.
  palette[767] = 0x80;
  UploadPalette(palette);
  EXPECT_EQ(Headless().dac.entries[0][0], 63);
  EXPECT_EQ(Headless().dac.entries[0][1], 1);
  EXPECT_EQ(Headless().dac.entries[0][2], 0);
  EXPECT_EQ(Headless().dac.entries[255][2], 0x20);
}

TEST_F(Display, MissingPaletteIsReportedAfterLeavingGraphicsMode) {
  std::string dir = TemporaryFolder("none");
  std::string output;
  EXPECT_EQ(Load(dir, &output), 1);
  EXPECT_EQ(output, "Error (MAIN line 110): Couldn't read " + dir + "/palette.lmp\n\n");
  EXPECT_EQ(Headless().mode, 3);
  EXPECT_EQ(Headless().modeSwitches, 2);
}

TEST_F(Display, MissingColourMapIsReportedAfterThePaletteWasUploaded) {
  std::string dir = TemporaryFolder("palette");
  std::vector<uint8_t> palette(768, 200);
  WriteFileBytes(dir + "/palette.lmp", palette);
  std::string output;
  EXPECT_EQ(Load(dir, &output), 1);
  EXPECT_EQ(output, "Error (MAIN line 115): Couldn't read " + dir + "/colormap.lmp\n\n");
  // 200 >> 2 is 50, so the palette had been uploaded before the colour map failed.
  EXPECT_EQ(Headless().dac.entries[255][2], 50);
  EXPECT_EQ(Headless().mode, 3);
}

TEST_F(Display, OnlyRegularFilesAreColourFilesAndNothingBlocks) {
  std::string dir = TemporaryFolder("dirs");
  std::filesystem::create_directory(dir + "/palette.lmp");
  std::string output;
  EXPECT_EQ(Load(dir, &output), 1);
  EXPECT_EQ(output, "Error (MAIN line 110): Couldn't read " + dir + "/palette.lmp\n\n");
  std::filesystem::remove(dir + "/palette.lmp");
  WriteFileBytes(dir + "/palette.lmp", std::vector<uint8_t>(768, 4));
  // A plain blocking open of a FIFO for reading waits for a writer, so a loader doing that would
  // hang here.
  MakeFifo(dir + "/colormap.lmp");  // no writer
  EXPECT_EQ(Load(dir, &output), 1);
  EXPECT_EQ(output, "Error (MAIN line 115): Couldn't read " + dir + "/colormap.lmp\n\n");
}

TEST_F(Display, ADeviceIsNoColourFile) {
  std::string dir = TemporaryFolder("device");
  WriteFileBytes(dir + "/palette.lmp", std::vector<uint8_t>(768, 4));
  // A null device reads as empty, and an empty regular file is accepted with a warning, so the
  // refusal must come from the kind of file, not its length.
  DEVICE_OR_SKIP(MakeNullDevice(dir + "/colormap.lmp"));
  std::string output;
  EXPECT_EQ(Load(dir, &output), 1);
  EXPECT_EQ(output, "Error (MAIN line 115): Couldn't read " + dir + "/colormap.lmp\n\n");
}

TEST_F(Display, DefaultNamesGiveTheFixedTexts) {
  std::string dir = TemporaryFolder("cwd");
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  FatalThrows throws;
  testing::internal::CaptureStdout();
  EXPECT_THROW(LoadPaletteAndColourMap(), FatalExit);
  // The working folder belongs to the process; EXPECT_THROW catches the exception, so this restore
  // is reached.
  std::filesystem::current_path(previous);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error (MAIN line 110): Couldn't read palette.lmp\n\n");
}

TEST_F(Display, ShortFilesAreReadWithTheMissingBytesZero) {
  std::string dir = TemporaryFolder("short");
  // Three bytes fill entry 0 only, so entry 1 must read as zero.
  WriteFileBytes(dir + "/palette.lmp", std::vector<uint8_t>(3, 252));
  WriteFileBytes(dir + "/colormap.lmp", std::vector<uint8_t>(10, 9));
  std::string output;
  EXPECT_EQ(Load(dir, &output), 0) << output;
  EXPECT_EQ(Headless().dac.entries[0][0], 63);
  EXPECT_EQ(Headless().dac.entries[1][0], 0);
  EXPECT_EQ(ColourMap()[9], 9);
  EXPECT_EQ(ColourMap()[10], 0);
  EXPECT_EQ(ColourMap()[16383], 0);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          dir + "/palette.lmp is 3 bytes, not 768: the missing bytes are taken as 0",
                          dir + "/colormap.lmp is 10 bytes, not 16384: the missing bytes are taken as 0"}));
}

TEST_F(Display, OnlyFilesOfAnotherSizeAreWarnedAbout) {
  std::string dir = TemporaryFolder("sizes");
  WriteFileBytes(dir + "/palette.lmp", std::vector<uint8_t>(768, 8));
  std::vector<uint8_t> colourMap(16385, 5);
  // The one byte too many has its own value.
  colourMap[16384] = 77;
  WriteFileBytes(dir + "/colormap.lmp", colourMap);
  std::string output;
  EXPECT_EQ(Load(dir, &output), 0) << output;
  EXPECT_EQ(ColourMap()[16383], 5);
  EXPECT_EQ(warnings, std::vector<std::string>{dir + "/colormap.lmp is 16385 bytes, not 16384: "
                                               "the bytes after the first 16384 are not used"});
  // An empty palette is merely short, unlike a missing one, which is fatal.
  WriteFileBytes(dir + "/palette.lmp", {});
  WriteFileBytes(dir + "/colormap.lmp", std::vector<uint8_t>(16384, 1));
  EXPECT_EQ(Load(dir, &output), 0) << output;
  EXPECT_EQ(warnings, std::vector<std::string>{dir + "/palette.lmp is 0 bytes, not 768: "
                                               "the missing bytes are taken as 0"});
}

TEST_F(Display, PresentShowsTheBackBufferUnchanged) {
  std::vector<uint8_t> frame(64000);
  // 320 % 256 is 64, so each row starts 64 values on from the row above and a shifted row would
  // show.
  for (int k = 0; k < 64000; ++k) frame[k] = static_cast<uint8_t>(k % 256);
  PresentFrame(frame.data(), ClassicFrame(), 320);
  EXPECT_EQ(Headless().framesShown, 1);
  EXPECT_EQ(ShownPixels(), frame);
  EXPECT_EQ(ShownPixels()[1 * 320 + 5], (325) % 256);  // row 1, column 5
  // 320x200 is shown at 4:3, not at its pixel proportions.
  EXPECT_EQ(Headless().frame.aspectWidth * 3, Headless().frame.aspectHeight * 4);
  // A frame of another size, shown at its own proportions, rows of its pitch.
  std::vector<uint8_t> wide(static_cast<size_t>(1001) * 563, 9);
  // Index 563562, the very last pixel, shows that the final row is copied to its end.
  wide[1001 * 562 + 1000] = 200;
  PresentFrame(wide.data(), SizedFrame(1001, 563), 1001);
  EXPECT_EQ(Headless().frame.width, 1001);
  EXPECT_EQ(Headless().frame.height, 563);
  EXPECT_EQ(Headless().frame.aspectWidth, 1001);
  EXPECT_EQ(Headless().frame.aspectHeight, 563);
  EXPECT_EQ(ShownPixels(), wide);
}
