// vantry-render as other programs drive it: formats, options, errors.
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"
#include "tools/common/frame_files.h"

namespace {
const std::string render = std::string(VANTRY_BINARY_DIR) + "/tools/render/vantry-render";

struct Result {
  int status;
  std::string output;
};

// The arguments are pasted into a shell command as they stand, so a caller must quote whatever the
// shell would change, as the tests do with key groups that hold backslashes or spaces.
Result RunTool(const std::string& arguments) {
  Result result;
  result.status = RunCommand(render + " " + arguments, &result.output);
  return result;
}

class Render : public testing::Test {
 protected:
  // Runs before each test, so dir is set by the time a test body builds its arguments. The folder
  // comes with room.bsp, palette.lmp and colormap.lmp.
  void SetUp() override {
    dir = RoomFolder("render");
  }
  // The spaces at both ends are part of the result: callers join it directly between an --out path
  // and the map's path, and without them the words would run together.
  std::string Colours() const {
    return " --palette " + dir + "/palette.lmp --colormap " + dir + "/colormap.lmp ";
  }
  std::string dir;
};
}  // namespace

TEST_F(Render, WritesEachFormat) {
  Result r = RunTool("--format raw --frames 3 --position 128,40,128 --out " + dir + "/raw" + Colours() +
                 dir + "/room.bsp");
  ASSERT_EQ(r.status, 0) << r.output;
  for (const char* name : {"frame-0000.raw", "frame-0001.raw", "frame-0002.raw"}) {
    // One byte for each pixel: 320 x 200 = 64000, with no header.
    EXPECT_EQ(std::filesystem::file_size(dir + "/raw/" + name), 64000u) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/raw/frame-0003.raw"));

  r = RunTool("--format ppm --position 128,40,128 --out " + dir + "/ppm" + Colours() + dir + "/room.bsp");
  ASSERT_EQ(r.status, 0) << r.output;
  std::vector<uint8_t> ppm = ReadFileBytes(dir + "/ppm/frame-0000.ppm");
  // The header takes 3 bytes for the P6 line, 8 for the size and 4 for the maximum, 15 in all.
  // Three bytes for each pixel follow.
  ASSERT_EQ(ppm.size(), 15u + 320 * 200 * 3);
  EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + 15), "P6\n320 200\n255\n");
  // The test palette is grey: palette byte i becomes 6-bit i >> 2, shown as
  // (v << 2) | (v >> 4); the raw frame's index picks the colour.
  std::vector<uint8_t> raw = ReadFileBytes(dir + "/raw/frame-0000.raw");
  for (int i : {0, 12345, 63999}) {
    // For example, raw index 200 gives v = 50, which shows as 200 | 3 = 203. The first, an inner
    // and the last pixel are checked, by their red byte alone.
    uint8_t v = static_cast<uint8_t>(raw[i] >> 2);
    EXPECT_EQ(ppm[15 + 3 * i], static_cast<uint8_t>((v << 2) | (v >> 4))) << i;
  }
}

TEST_F(Render, PngIsIndexedAndCarriesThePalette) {
  // No --format is given, so this also checks that PNG is the default.
  Result r = RunTool("--position 128,40,128 --out " + dir + Colours() + dir + "/room.bsp");
  ASSERT_EQ(r.status, 0) << r.output;
  png_image image{};
  // libpng's simplified reader needs a zeroed structure with the version set before the first
  // call.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir + "/frame-0000.png").c_str()));
  EXPECT_EQ(image.width, 320u);
  EXPECT_EQ(image.height, 200u);
  EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP);
  EXPECT_EQ(image.colormap_entries, 256u);
  // Both buffers are sized after the header is read. For an indexed image the pixel buffer holds
  // one index byte for each pixel, 64000 here, which is what the comparison with the raw frame
  // needs.
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  std::vector<uint8_t> palette(PNG_IMAGE_COLORMAP_SIZE(image));
  image.format = PNG_FORMAT_RGB_COLORMAP;
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, palette.data()));
  // Entry 255 of the grey test palette: 6-bit 63, shown as 255.
  EXPECT_EQ(palette[3 * 255], 255);
  // 128 >> 2 is 32, so the expected byte is 128 | 2 = 130, not 128.
  EXPECT_EQ(palette[3 * 128], (32 << 2) | (32 >> 4));
  // The indices are the frame's own.
  RunTool("--format raw --overwrite --position 128,40,128 --out " + dir + Colours() + dir + "/room.bsp");
  // The grey palette shows four neighbouring indices as the same grey, so comparing colours could
  // miss a changed index; comparing the bytes cannot. The raw run needs --overwrite because the
  // PNG in the same folder already counts as an earlier frame.
  EXPECT_EQ(pixels, ReadFileBytes(dir + "/frame-0000.raw"));
}

TEST_F(Render, KeysAndQuitKeys) {
  // A quit key in group 1 ends the loop after frame 1: two frames.
  Result r = RunTool("--format raw --frames 5 --keys 'w,\\e' --out " + dir + "/q" + Colours() + dir +
                 "/room.bsp");
  // Commas separate the key groups, counted from 0. The C++ literal's doubled backslash and the
  // shell's single quotes let the tool see \e as written. Without the quit key the flight would
  // have run to five frames.
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(std::filesystem::exists(dir + "/q/frame-0001.raw"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/q/frame-0002.raw"));
}

// Compares the whole output and the exit status: 2 for a command line that is wrong in itself, 1
// where the trouble lies in a file, a folder or the map. The cases with status 2 name maps that
// the test does not create, so the arguments must be refused before any map is opened.
TEST_F(Render, BadOptionsAndMissingFiles) {
  std::filesystem::create_directory(dir + "/bare");  // a map without colour files beside it
  // With no --palette the tool looks in the current folder and then beside the map, and its
  // message lists both places. The case that uses this map therefore needs the test to run in a
  // folder without a palette.lmp.
  WriteFileBytes(dir + "/bare/room.bsp", RoomFixtureBytes());
  struct Case {
    std::string arguments;
    int status;
    std::string output;
  } cases[] = {
      {"--frames 0 x.bsp", 2, "vantry-render: --frames wants a whole number from 1, not '0'\n"},
      {"--format bmp x.bsp", 2, "vantry-render: --format wants png, raw, ppm or gif, not 'bmp'\n"},
      {"--format gif x.bsp", 2, "vantry-render: --format gif needs --out FILE.gif\n"},
      {"--fps 30 x.bsp", 2, "vantry-render: --fps applies only to --format gif\n"},
      {"--fps 0 --format gif --out a.gif x.bsp", 2,
       "vantry-render: --fps wants a whole number 1..50 (GIF viewers slow faster animations down to "
       "10 frames a second), not '0'\n"},
      {"--fps 70 --format gif --out a.gif x.bsp", 2,
       "vantry-render: --fps wants a whole number 1..50 (GIF viewers slow faster animations down to "
       "10 frames a second), not '70'\n"},
      {"--position nan,nan,nan x.bsp", 2,
       "vantry-render: --position wants X,Y,Z: three numbers of at most 1e9 in size, not 'nan,nan,nan'\n"},
      {"--position inf,0,0 x.bsp", 2,
       "vantry-render: --position wants X,Y,Z: three numbers of at most 1e9 in size, not 'inf,0,0'\n"},
      {"--position 1e30,0,0 x.bsp", 2,
       "vantry-render: --position wants X,Y,Z: three numbers of at most 1e9 in size, not '1e30,0,0'\n"},
      {"--angles 0,0,65536 x.bsp", 2,
       "vantry-render: --angles wants P,R,Y as whole numbers 0..65535, not '0,0,65536'\n"},
      {"--start --position 1,2,3 x.bsp", 2,
       "vantry-render: --start takes the map's own position and facing; give it without --position\n"},
      {"--keys", 2, "vantry-render: --keys needs a value: --keys GROUPS\n"},
      {"a.bsp b.bsp", 2, "vantry-render: more than one map file given (see --help)\n"},
      {"--start --out " + dir + "/s " + dir + "/room.bsp", 1,
       "vantry-render: " + dir + "/room.bsp: the map has no player start (an info_player_start entity "
       "with an origin)\n"},
      {"--out " + dir + "/room.bsp " + dir + "/room.bsp", 1,
       "vantry-render: cannot write frames into " + dir + "/room.bsp: it is not a folder\n"},
      {"--angles 1,2 x.bsp", 2, "vantry-render: --angles wants P,R,Y as whole numbers 0..65535, not '1,2'\n"},
      {"--keys 'a\\q' x.bsp", 2, "vantry-render: --keys has an unknown escape \\q\n"},
      {"--bogus x.bsp", 2, "vantry-render: unknown option --bogus (see --help)\n"},
      {"--scale 0 x.bsp", 2, "vantry-render: --scale wants a whole number from 1 to 12, not '0'\n"},
      {"--scale 13 x.bsp", 2, "vantry-render: --scale wants a whole number from 1 to 12, not '13'\n"},
      {"--size 10x10 x.bsp", 2,
       "vantry-render: --size wants WxH, W from 64 to 7680 and H from 64 to 4320, not '10x10'\n"},
      {"--size 7681x100 x.bsp", 2,
       "vantry-render: --size wants WxH, W from 64 to 7680 and H from 64 to 4320, not '7681x100'\n"},
      {"--size 1920x x.bsp", 2,
       "vantry-render: --size wants WxH, W from 64 to 7680 and H from 64 to 4320, not '1920x'\n"},
      {"--size window x.bsp", 2,
       "vantry-render: --size wants WxH, W from 64 to 7680 and H from 64 to 4320, not 'window'\n"},
      {"--scale 2 --size 640x480 x.bsp", 2,
       "vantry-render: --scale and --size both choose the frame's size; give one of them\n"},
      {"--threads 0 x.bsp", 2, "vantry-render: --threads wants a whole number from 1 to 256, not '0'\n"},
      {"", 2, "vantry-render: no map file given (see --help)\n"},
      {"--out " + dir + " " + dir + "/none.bsp", 1,
       "************ ERROR ************\nError opening " + dir + "/none.bsp: No such file or directory\n"},
      {"--out " + dir + " " + dir + "/bare/room.bsp", 1,
       "vantry-render: the camera starts at 500.0,240.0,100.0, in solid space or outside the map; "
       "--start puts it at the map's player start\n"
       "vantry-render: no palette.lmp found: tried ./palette.lmp, " + dir + "/bare/palette.lmp; give "
       "--palette FILE\n"},
      {"--out " + dir + " --palette " + dir + "/none.lmp " + dir + "/room.bsp", 1,
       "vantry-render: the camera starts at 500.0,240.0,100.0, in solid space or outside the map; "
       "--start puts it at the map's player start\n"
       "Error (MAIN line 110): Couldn't read " + dir + "/none.lmp: No such file or directory\n\n"},
      // The tools say why a colour file cannot be read.
      {"--out " + dir + " --position 128,40,128 --palette " + dir + " " + dir + "/room.bsp", 1,
       "Error (MAIN line 110): Couldn't read " + dir + ": is a folder, not a file\n\n"},
      {"--out " + dir + " --position 128,40,128 --palette " + dir + "/palette.lmp --colormap " + dir +
           "/fifo.lmp " + dir + "/room.bsp",
       1, "Error (MAIN line 115): Couldn't read " + dir + "/fifo.lmp: is a FIFO, not a regular file\n\n"},
  };
  // The cases hold only the FIFO's name, so it can be made after them but must exist before the
  // loop. Opening a FIFO for reading normally waits for a writer, so a tool that did not look at
  // the file's type first would hang here.
  MakeFifo(dir + "/fifo.lmp");
  // Cases that get as far as the colour files without --position start at 500,240,100, outside
  // this small room. Their expected text therefore has the camera warning in front of the error.
  for (const Case& c : cases) {
    Result r = RunTool(c.arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments;
    EXPECT_EQ(r.output, c.output) << c.arguments;
  }
  Result help = RunTool("--help");
  EXPECT_EQ(help.status, 0);
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(help.output.rfind("Usage: vantry-render [options] <bspfile>\n", 0), 0u);
  EXPECT_NE(help.output.find("--position X,Y,Z"), std::string::npos);
}

TEST(FrameFiles, NamesHaveTheDigitsTheLargestNumberNeedsSoTheySort) {
  struct Case {
    int frames, digits;
  } cases[] = {{1, 4}, {10000, 4}, {10001, 5}, {100001, 6}, {100000000, 8}};
  // The digits depend on the last frame's number, which is one less than the count, and are at
  // least 4. 10000 frames end at 9999 and need 4; 10001 frames end at 10000 and need 5.
  for (const Case& c : cases) EXPECT_EQ(FrameDigits(c.frames), c.digits) << c.frames;
  EXPECT_EQ(FrameFileName(7, 4, "png"), "frame-0007.png");
  EXPECT_EQ(FrameFileName(10000, 5, "raw"), "frame-10000.raw");
  std::string dir = TemporaryFolder("names");
  // A frame file's name is frame-, then digits in any number, then .png, .raw or .ppm and nothing
  // more. The others each break one part of that: no digits, a letter among them, another ending,
  // an extra suffix or a different prefix.
  for (const char* name : {"frame-0001.png", "frame-12.raw", "frame-00000.ppm", "frame-.png",
                           "frame-1a.png", "frame-0001.gif", "frame-0001.png.part", "frames-0001.png"}) {
    WriteFileBytes(dir + "/" + name, {});
  }
  EXPECT_EQ(FrameFilesIn(dir),
            (std::vector<std::string>{"frame-00000.ppm", "frame-0001.png", "frame-12.raw"}));
  // A folder that does not exist yet counts as one without frames, not as an error.
  EXPECT_TRUE(FrameFilesIn(dir + "/missing").empty());
}

TEST_F(Render, AnEarlierSetIsRefusedUnlessOverwrittenAndOnlyFramesAreRemoved) {
  std::string out = dir + "/out";
  std::string args = "--format raw --position 128,40,128 --out " + out + Colours() + dir + "/room.bsp";
  ASSERT_EQ(RunTool("--frames 3 --keys d " + args).status, 0);
  // Kept for the comparison at the end, which shows that the shorter second flight did not touch
  // this frame.
  std::vector<uint8_t> oldFrame2 = ReadFileBytes(out + "/frame-0002.raw");
  WriteFileBytes(out + "/notes.txt", {'k'});
  WriteFileBytes(out + "/frame-old.raw", {'k'});     // not a frame number: not a frame file
  WriteFileBytes(out + "/frame-00001.raw", {'k'});   // frame 1 with other digits: replaced
  WriteFileBytes(out + "/frame-0001.png", {'k'});    // another format: kept
  std::filesystem::create_directory(out + "/frame-0011.raw");  // not a regular file: kept
  Result r = RunTool("--frames 2 " + args);
  EXPECT_EQ(r.status, 1);
  // The six are the three frames of the first run, frame-00001.raw, frame-0001.png and the folder
  // frame-0011.raw. The count goes by name alone, so it takes in entries that --overwrite will
  // then leave in place; frame-old.raw is not among them.
  EXPECT_EQ(r.output, "vantry-render: " + out + " already holds 6 frame files (frame-0000.raw ... "
                      "frame-0011.raw); give --overwrite to replace them, or another --out\n");
  r = RunTool("--overwrite --frames 2 " + args);
  ASSERT_EQ(r.status, 0) << r.output;
  // Only frame-00001.raw is gone. Its number, 1, lies in the new flight's range 0..1 and its
  // format is the same, so the new frame-0001.raw stands in its place.
  EXPECT_EQ(FolderListing(out), (std::vector<std::string>{"frame-0000.raw", "frame-0001.png", "frame-0001.raw",
                                                         "frame-0002.raw", "frame-0011.raw", "frame-old.raw",
                                                         "notes.txt"}));
  // Frame 2 lies past this flight: the earlier run's frame stays.
  EXPECT_TRUE(ReadFileBytes(out + "/frame-0002.raw") == oldFrame2);
  EXPECT_EQ(std::filesystem::file_size(out + "/frame-0001.raw"), 64000u);
}

TEST_F(Render, OverwriteNeverTouchesAnInputOrWhatIsNotAFrameFile) {
  std::string out = dir + "/out";
  std::filesystem::create_directory(out);
  // Copies of the inputs are kept in memory so that the end of the test can show that the refused
  // runs did not change a byte.
  std::vector<uint8_t> map = ReadFileBytes(dir + "/room.bsp");
  WriteFileBytes(out + "/frame-0000.raw", map);  // the map itself, saved under a frame's name
  WriteFileBytes(out + "/frame-00001.raw", ReadFileBytes(dir + "/palette.lmp"));
  // The flight needs three frames for this name to be among its outputs. Writing through the link
  // would overwrite the map outside the folder, so the check has to follow links and not just
  // compare names.
  std::filesystem::create_symlink(dir + "/room.bsp", out + "/frame-0002.png");
  std::string flight = " --overwrite --frames 3 --position 128,40,128 --out " + out;
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {" --format raw" + flight + Colours() + out + "/frame-0000.raw",
       out + "/frame-0000.raw is " + out + "/frame-0000.raw, which the flight reads; --overwrite would replace it, "
       "so give another --out"},
      {" --format raw" + flight + " --palette " + out + "/frame-00001.raw --colormap " + dir + "/colormap.lmp " +
           dir + "/room.bsp",
       out + "/frame-00001.raw is " + out + "/frame-00001.raw, which the flight reads; --overwrite would replace "
       "it, so give another --out"},
      {" --format png" + flight + Colours() + dir + "/room.bsp",
       out + "/frame-0002.png is " + dir + "/room.bsp, which the flight reads; --overwrite would replace it, so "
       "give another --out"},
  };
  for (const Case& c : cases) {
    Result r = RunTool(c.arguments);
    // The message names the output first and the input second. They are the same path in the first
    // two cases and differ for the link, where the input is the map it leads to.
    EXPECT_EQ(r.status, 1) << c.arguments;
    EXPECT_EQ(r.output, "vantry-render: " + c.message + "\n");
  }
  EXPECT_TRUE(ReadFileBytes(out + "/frame-0000.raw") == map);
  EXPECT_TRUE(ReadFileBytes(dir + "/room.bsp") == map);
  EXPECT_EQ(FolderListing(out), (std::vector<std::string>{"frame-0000.raw", "frame-00001.raw", "frame-0002.png"}));
  // A folder where a frame would go is refused before anything is written.
  std::filesystem::create_directory(out + "/frame-0001.ppm");
  Result r = RunTool(" --format ppm" + flight + Colours() + dir + "/room.bsp");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "vantry-render: cannot write " + out + "/frame-0001.ppm: it is a folder\n");
  // Nothing stands in the way of frame 0, so the absence of frame-0000.ppm shows that the places
  // for later frames are checked before the first one is written.
  EXPECT_EQ(FolderListing(out), (std::vector<std::string>{"frame-0000.raw", "frame-00001.raw", "frame-0001.ppm",
                                                         "frame-0002.png"}));
}

// A write that fails part-way leaves the folder as it was: no frame of the
// failed run, and the earlier frames it would have replaced.
TEST_F(Render, AFlightThatFailsPartWayLeavesNothingOfItsOwn) {
  std::string out = dir + "/out";
  std::string view = " --frames 3 --keys d --position 128,40,128 --out " + out + Colours() + dir + "/room.bsp";
  // This earlier frame 0 is drawn from the default start, not from the position that the failing
  // flights use. It is what the folder must hold again after each of them.
  ASSERT_EQ(RunTool("--format raw --frames 1 --out " + out + Colours() + dir + "/room.bsp").status, 0);
  std::vector<uint8_t> frame = ReadFileBytes(out + "/frame-0000.raw");
  // Frame 0 can be written and frame 1 cannot, so each flight fails with one frame already made.
  // The raw flight must then bring back the old frame 0, and the PNG flight must remove its own.
  std::filesystem::create_symlink("/dev/full", out + "/frame-0001.raw");
  std::filesystem::create_symlink("/dev/full", out + "/frame-0001.png");
  for (const char* format : {"raw", "png"}) {
    Result r = RunTool(std::string("--overwrite --format ") + format + view);
    EXPECT_EQ(r.status, 1) << format;
    EXPECT_EQ(r.output.rfind("vantry-render: cannot write " + out + "/frame-0001." + format +
                                 ": No space left on device", 0),
              0u)
        << r.output;
    // One line of output means that the failure is reported once, not again for the frames after
    // it.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    // The two links must still be there: cleaning up after a failure may not remove what was in
    // the folder before the run.
    EXPECT_EQ(FolderListing(out), (std::vector<std::string>{"frame-0000.raw", "frame-0001.png", "frame-0001.raw"}))
        << format;
    EXPECT_TRUE(ReadFileBytes(out + "/frame-0000.raw") == frame) << format;
  }
  // A FIFO where a frame goes, with no reader: refused at once.
  MakeFifo(out + "/frame-0002.ppm");
  // A plain open for writing waits until a reader comes, so without a check the run would hang.
  // Frames 0 and 1 have free names, and the listing shows that neither was left behind.
  Result r = RunTool("--overwrite --format ppm" + view);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "vantry-render: cannot write " + out + "/frame-0002.ppm: it is a FIFO with no reader\n");
  EXPECT_EQ(FolderListing(out), (std::vector<std::string>{"frame-0000.raw", "frame-0001.png", "frame-0001.raw",
                                                         "frame-0002.ppm"}));
}

TEST_F(Render, ARefusedMapOrColourFileLeavesTheOutFolderAsItWas) {
  std::string out = dir + "/out";
  // --out and its path must stay last in this string: one case below appends -new directly to it
  // to name a second folder.
  std::string view = " --format raw --position 128,40,128 --out " + out;
  ASSERT_EQ(RunTool(view + Colours() + dir + "/room.bsp").status, 0);
  std::vector<uint8_t> frame = ReadFileBytes(out + "/frame-0000.raw");
  struct Case {
    std::string arguments;
    std::string folder;
  } cases[] = {
      {view + " --overwrite" + Colours() + dir + "/none.bsp", out},
      {view + " --overwrite --palette " + dir + "/none.lmp " + dir + "/room.bsp", out},
      {view + "-new" + Colours() + dir + "/none.bsp", out + "-new"},
      {" --start --out " + dir + "/fresh" + Colours() + dir + "/room.bsp", dir + "/fresh"},
  };
  // The runs fail over a missing map, a missing palette or a map without a player start. In an
  // existing folder the old frame must survive even with --overwrite, and a folder that was not
  // there must not be left behind.
  for (const Case& c : cases) {
    EXPECT_EQ(RunTool(c.arguments).status, 1) << c.arguments;
    if (c.folder == out) {
      EXPECT_EQ(FrameFilesIn(out), std::vector<std::string>{"frame-0000.raw"}) << c.arguments;
      EXPECT_TRUE(ReadFileBytes(out + "/frame-0000.raw") == frame) << c.arguments;
    } else {
      EXPECT_FALSE(std::filesystem::exists(c.folder)) << c.arguments;
    }
  }
  std::filesystem::create_symlink(dir + "/nowhere", dir + "/dangling");
  Result r = RunTool("--out " + dir + "/dangling" + Colours() + dir + "/room.bsp");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "vantry-render: cannot write frames into " + dir + "/dangling: it is a symbolic link to " +
                          dir + "/nowhere, which does not exist\n");
}

TEST_F(Render, TraceGivesEachFramesCameraAndLeafAndStartWarnsInSolidSpace) {
  Result r = RunTool("--format raw --frames 3 --keys w,d --trace --position 128,40,128 --out " + dir +
                     "/t" + Colours() + dir + "/room.bsp");
  ASSERT_EQ(r.status, 0) << r.output;
  // Group k shows its effect in frame k + 1, and frame 0 is the untouched start. The w of group 0
  // moves y from 40.0 to 40.5; frame 2 moves a further 0.5 to 41.0 and shows the turn by 128 from
  // the d of group 1.
  EXPECT_EQ(r.output,
            "frame 0  position 128.0,40.0,128.0  angles 0,0,0  leaf 1\n"
            "frame 1  position 128.0,40.5,128.0  angles 0,0,0  leaf 1\n"
            "frame 2  position 128.0,41.0,128.0  angles 0,0,128  leaf 1\n");
  r = RunTool("--format raw --trace --out " + dir + "/solid" + Colours() + dir + "/room.bsp");
  ASSERT_EQ(r.status, 0) << r.output;
  // A start in solid space is only a warning: the status is 0 and the frame is still drawn. Leaf 0
  // is the BSP format's shared solid leaf, which is why the trace shows it here.
  EXPECT_EQ(r.output,
            "vantry-render: the camera starts at 500.0,240.0,100.0, in solid space or outside the map; "
            "--start puts it at the map's player start\n"
            "frame 0  position 500.0,240.0,100.0  angles 0,0,0  leaf 0\n");
}

namespace {
// The frames of a GIF as the full 320 x 200 indices a viewer shows, each
// frame drawn over the one before; the delays and whether it loops.
struct DecodedGif {
  std::vector<std::vector<uint8_t>> frames;
  // One for each frame, in hundredths of a second, the unit GIF stores.
  std::vector<int> delays;
  bool loops = false;
  std::vector<uint8_t> colours;  // 768 bytes of the global colour map
};

DecodedGif DecodeGif(const std::string& path) {
  DecodedGif decoded;
  int error = 0;
  // A file that cannot be opened gives a null pointer. The caller then gets an empty result after
  // the failed EXPECT, and its own check of the frame count ends the test.
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  EXPECT_NE(gif, nullptr) << GifErrorString(error);
  if (gif == nullptr) return decoded;
  EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  EXPECT_EQ(gif->SWidth, 320);
  EXPECT_EQ(gif->SHeight, 200);
  if (gif->SColorMap != nullptr) {
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      decoded.colours.insert(decoded.colours.end(), {c.Red, c.Green, c.Blue});
    }
  }
  // The loop block comes before the first frame, which holds it once read.
  if (gif->ImageCount > 0) {
    const SavedImage& first = gif->SavedImages[0];
    // The loop setting takes two neighbouring blocks: the application's name, then its data. The
    // loop stops one short of the end so that b + 1 is always a valid block.
    for (int b = 0; b + 1 < first.ExtensionBlockCount; ++b) {
      const ExtensionBlock& block = first.ExtensionBlocks[b];
      const ExtensionBlock& data = first.ExtensionBlocks[b + 1];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3) {
        // The first byte marks the loop setting, and the next two hold the repeat count, low byte
        // first. A count of 0 means repeat for ever, the only value accepted as looping.
        decoded.loops = data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
      }
    }
  }
  // A GIF frame may cover just the rectangle that changed. The canvas therefore lives across the
  // loop, and each frame is laid over what the earlier ones left.
  std::vector<uint8_t> canvas(64000, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      // Rows are Width bytes apart in the frame but 320 apart on the canvas: a frame with Top 10
      // and Left 5 starts at 10 * 320 + 5 = 3205. Its rectangle must lie within 320 x 200. Indices
      // are copied as they are, with no regard to a transparent one.
      std::memcpy(canvas.data() + (d.Top + y) * 320 + d.Left, image.RasterBits + y * d.Width, d.Width);
    }
    // Stores a copy, so later frames drawn on the canvas do not alter this one.
    decoded.frames.push_back(canvas);
    GraphicsControlBlock control;
    EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
    decoded.delays.push_back(control.DelayTime);
  }
  // Closing frees the saved images and the colour map, so all that the result needs has been
  // copied by now.
  DGifCloseFile(gif, &error);
  return decoded;
}
}  // namespace

TEST_F(Render, AnimatedGifHoldsEveryFrameExactly) {
  // Both runs share this text, so they fly the same path and the raw frames can serve as the
  // expected pictures. The empty groups give frames without new keys, and the quotes keep the
  // space in the last group.
  std::string flight = "--frames 6 --keys 'w,d,,, ' --position 128,40,128" + Colours() + dir + "/room.bsp";
  ASSERT_EQ(RunTool("--format raw --out " + dir + "/raw " + flight).status, 0);
  Result r = RunTool("--format gif --out " + dir + "/flight.gif " + flight);
  ASSERT_EQ(r.status, 0) << r.output;
  DecodedGif gif = DecodeGif(dir + "/flight.gif");
  ASSERT_EQ(gif.frames.size(), 6u);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(gif.frames[k], ReadFileBytes(dir + "/raw/frame-000" + std::to_string(k) + ".raw")) << k;
    // Without --fps the delay is 2 hundredths of a second, which is 50 frames a second, the
    // highest rate that --fps accepts.
    EXPECT_EQ(gif.delays[k], 2);
  }
  EXPECT_TRUE(gif.loops);
  ASSERT_EQ(gif.colours.size(), 768u);
  EXPECT_EQ(gif.colours[3 * 255], 255);  // grey test palette, 6-bit 63
  EXPECT_EQ(gif.colours[3 * 128], (32 << 2) | (32 >> 4));

  ASSERT_EQ(RunTool("--format gif --fps 30 --out " + dir + "/slow.gif " + flight).status, 0);
  // 100 / 30 is 3.33, stored as 3. Each of the six frames gets the same delay: no frame gets a 4
  // to make up for the lost fraction.
  EXPECT_EQ(DecodeGif(dir + "/slow.gif").delays, std::vector<int>(6, 3));
}

TEST_F(Render, AGifThatCannotBeMadeLeavesNoFile) {
  std::vector<uint8_t> cut = RoomFixtureBytes();
  cut.resize(500);
  WriteFileBytes(dir + "/cut.bsp", cut);
  Result r = RunTool("--format gif --out " + dir + "/x.gif" + Colours() + dir + "/cut.bsp");
  EXPECT_EQ(r.status, 1);
  r = RunTool("--format gif --out " + dir + "/y.gif --palette " + dir + "/none.lmp " + dir + "/room.bsp");
  EXPECT_EQ(r.status, 1);
  r = RunTool("--format gif --out " + dir + "/missing/z.gif" + Colours() + dir + "/room.bsp");
  EXPECT_EQ(r.status, 1);
  // No --position is given, so the camera warning may come first. The comparison starts at the
  // word cannot after the program's name, which skips it.
  EXPECT_EQ(r.output.substr(r.output.find("vantry-render: cannot")),
            "vantry-render: cannot write " + dir + "/missing/z.gif: No such file or directory\n");
  MakeFifo(dir + "/fifo.gif");
  r = RunTool("--format gif --out " + dir + "/fifo.gif" + Colours() + dir + "/room.bsp");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output.substr(r.output.find("vantry-render: cannot")),
            "vantry-render: cannot write " + dir + "/fifo.gif: it is a FIFO with no reader\n");
  // The failed runs left no x.gif or y.gif and did not make the folder named missing. The FIFO was
  // there before its run and must stay.
  EXPECT_EQ(FolderListing(dir),
            (std::vector<std::string>{"colormap.lmp", "cut.bsp", "fifo.gif", "palette.lmp", "room.bsp"}));
}

TEST_F(Render, AGifOnAFullDiskNamesTheFileAndTheReason) {
  // The file at the output path is itself a device that is always full. Making such a node needs
  // root, so the test is skipped where that is not possible.
  if (!MakeFullDevice(dir + "/full.gif")) GTEST_SKIP() << "device nodes need root";
  Result r = RunTool("--format gif --frames 3 --keys d,d --out " + dir + "/full.gif --position 128,40,128" +
                     Colours() + dir + "/room.bsp");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "vantry-render: cannot write " + dir + "/full.gif: No space left on device\n");
  // Removing the unfinished GIF after a failure must not extend to a device node that was there
  // before the run.
  EXPECT_EQ(std::filesystem::status(dir + "/full.gif").type(), std::filesystem::file_type::character);
}

TEST_F(Render, AGifThatWouldReplaceAnInputIsRefused) {
  std::filesystem::create_symlink("room.bsp", dir + "/link.bsp");
  std::vector<uint8_t> map = ReadFileBytes(dir + "/room.bsp");
  std::vector<uint8_t> palette = ReadFileBytes(dir + "/palette.lmp");
  struct Case {
    std::string out, input;
  } cases[] = {{dir + "/room.bsp", dir + "/room.bsp"},
               {dir + "/link.bsp", dir + "/room.bsp"},
               {dir + "/./palette.lmp", dir + "/palette.lmp"}};
  for (const Case& c : cases) {
    Result r = RunTool("--format gif --out " + c.out + Colours() + dir + "/room.bsp");
    EXPECT_EQ(r.status, 1) << c.out;
    // The output appears as it was typed and the input as the flight names it, so the link and the
    // ./ spelling must not be tidied in the message.
    EXPECT_EQ(r.output, "vantry-render: the GIF " + c.out + " would replace " + c.input +
                            ", which the flight reads; give another --out\n");
  }
  EXPECT_TRUE(ReadFileBytes(dir + "/room.bsp") == map);
  EXPECT_TRUE(ReadFileBytes(dir + "/palette.lmp") == palette);
}

// Frames of other sizes in every format: --scale 6 writes 1920 x 1200
// frames, --size any W x H; the raw and PPM files are the same frame, and
// every thread count writes the same bytes.
TEST_F(Render, FramesOfOtherSizesInEveryFormat) {
  const std::string view = " --position 128,40,128 --angles 0,0,2000" + Colours() + dir + "/room.bsp";
  struct Case {
    std::string size;
    int width, height;
  } cases[] = {{"--scale 6", 1920, 1200}, {"--size 1001x563", 1001, 563}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::string out = dir + "/" + std::to_string(c.width);
    for (const char* threads : {"1", "3"}) {
      for (const char* format : {"raw", "ppm", "png"}) {
        // Every combination gets a folder of its own, such as 1920-3-ppm. No run meets frames of
        // an earlier one, so --overwrite is not needed.
        Result r = RunTool(c.size + " --threads " + threads + " --format " + format + " --out " + out +
                           "-" + threads + "-" + format + view);
        ASSERT_EQ(r.status, 0) << r.output;
      }
    }
    std::vector<uint8_t> raw = ReadFileBytes(out + "-1-raw/frame-0000.raw");
    // The sides are multiplied as size_t to match the vector's size: 1920 x 1200 gives 2304000
    // bytes and 1001 x 563 gives 563563.
    ASSERT_EQ(raw.size(), static_cast<size_t>(c.width) * c.height);
    EXPECT_EQ(ReadFileBytes(out + "-3-raw/frame-0000.raw"), raw);
    std::string header = "P6\n" + std::to_string(c.width) + " " + std::to_string(c.height) + "\n255\n";
    std::vector<uint8_t> ppm = ReadFileBytes(out + "-1-ppm/frame-0000.ppm");
    // The header's length varies with the size: for 1920 x 1200 it is 17 bytes, so the file has 17
    // + 6912000 bytes.
    ASSERT_EQ(ppm.size(), header.size() + raw.size() * 3);
    EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + static_cast<long>(header.size())), header);
    EXPECT_EQ(ReadFileBytes(out + "-3-ppm/frame-0000.ppm"), ppm);
    // The grey test palette: index i shows as the 8-bit grey of i >> 2.
    for (size_t i : {size_t{0}, raw.size() / 2, raw.size() - 1}) {
      uint8_t grey = static_cast<uint8_t>(((raw[i] >> 2) << 2) | ((raw[i] >> 2) >> 4));
      EXPECT_EQ(ppm[header.size() + 3 * i], grey) << i;
    }
    FILE* file = std::fopen((out + "-1-png/frame-0000.png").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    // Reads only up to the image data, which is enough for the width and height; the pixels are
    // not decoded here.
    png_read_info(png, info);
    EXPECT_EQ(png_get_image_width(png, info), static_cast<png_uint_32>(c.width));
    EXPECT_EQ(png_get_image_height(png, info), static_cast<png_uint_32>(c.height));
    // Frees the reading state but does not close the file, because png_init_io leaves the FILE
    // with its owner.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
  }
}
