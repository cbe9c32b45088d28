// vantry-mkmap as a program: usage, errors that name the file and line and
// leave no output behind, and the same bytes on every run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"
#include "tests/tools/mkmap_test_support.h"
#include "common/progress_line.h"
#include "tools/mkmap/layout.h"

namespace {
// A layout the builder must refuse. message follows the program's name at the start of the output;
// as the output is one line, an entry ending in a newline is the whole of it, and one without lets
// the message go on.
struct BadLayout {
  std::string text;
  std::string message;
};

const BadLayout badLayouts[] = {
    {"box 0 0 0 256 256 256\nwindow 1 2 3\n", "bad.layout:2: unknown word 'window'"},
    {"# one\n\nbox 0 0 0 256 256\n", "bad.layout:3: box needs 6 numbers, got 5"},
    {"box 0 0 0 256 256 256\nbox 10 0 0 5 64 64\n", "bad.layout:2: box is empty or inverted: X0 10 is not below X1 5"},
    {"box 0 0 0 256 256 0\n", "bad.layout:1: box is empty or inverted: Z0 0 is not below Z1 0"},
    {"box 0 0 0 256 256 256 floor=lava\n", "bad.layout:1: box: unknown texture 'lava'"},
    {"box 0 0 0 256 256 256 roof=brick\n", "bad.layout:1: box: unknown option 'roof=brick'"},
    {"box 0 0 0 256 256 256\nlight 10 10 10\n", "bad.layout:2: light needs 4 numbers, got 3"},
    {"box 0 0 0 256 256 256\nlight 10 10 10 -5\n", "bad.layout:2: light intensity must be above 0"},
    {"box 0 0 0 256 256 256\nlight 300 10 10 200\n", "bad.layout:2: light at 300 10 10 is not inside open space"},
    {"box 0 0 0 256 256 256\nambient 300\n", "bad.layout:2: ambient must be a whole number 0..255, got 300"},
    {"box 0 0 0 256 256 256\nstart 0 0 -10\n", "bad.layout:2: start at 0 0 -10 is not inside open space"},
    {"box 0 0 0 99999 256 256\n", "bad.layout:1: box coordinate 99999 is outside -16384..16384"},
    {"box 0 0 0 2.5 256 256\n", "bad.layout:1: box coordinates must be whole numbers, got 2.5"},
    {"box 0 0 0 256 256 x\n", "bad.layout:1: box: 'x' is not a number"},
    {"box 0 0 0 256 256 0x100\n", "bad.layout:1: box: '0x100' is not a number"},
    {"box 0 0 0 256 256 +256\n", "bad.layout:1: box: '+256' is not a number"},
    // A bad token is quoted by its start only.
    {"box 0 0 0 256 256 " + std::string(100000, '9') + "\n",
     "bad.layout:1: box: '" + std::string(80, '9') + "...' is not a number\n"},
    // Lines may end in a lone CR.
    {"box 0 0 0 256 256 256\rwindow 1 2 3\r", "bad.layout:2: unknown word 'window'"},
    {"box 0 0 0 256 256 256\r\n\r\nwindow 1 2 3\r\n", "bad.layout:3: unknown word 'window'"},
    {"# nothing but a comment\n", "bad.layout: no box: nothing is open"},
    // A UTF-8 byte-order mark is skipped: the first line is read as a box.
    {"\xef\xbb\xbf" "box 0 0 0 256 256 256\nwindow 1 2 3\n", "bad.layout:2: unknown word 'window'"},
    {"\xff\xfe" "b", "bad.layout: the file is UTF-16 text; save it as UTF-8 (or plain ASCII)"},
    {"box\x01 0 0 0 256 256 256\n", "bad.layout:1: unknown word 'box\\x01'"},
    {"box 0 0 0 256 256 256 floor = stone\n",
     "bad.layout:1: box: options are written without spaces: 'floor = stone' should be 'floor=stone'\n"},
    {"box 0 0 0 256 256 256 wall= metal\n",
     "bad.layout:1: box: options are written without spaces: 'wall= metal' should be 'wall=metal'\n"},
    {"box 0 0 0 256 256 256 ceiling =grate\n",
     "bad.layout:1: box: options are written without spaces: 'ceiling =grate' should be 'ceiling=grate'\n"},
    {"box 0 0 0 256 256 256\nambient = 40\n", "bad.layout:2: ambient takes numbers only, no '=': write 'ambient 40'\n"},
    {"box 0 0 0 256 256 256 floor=stone wall=metal floor=metal\n",
     "bad.layout:1: box: floor given twice ('floor=stone' and 'floor=metal')\n"},
    {"box 0 0 0 256 256 256 floor=water\n",
     "bad.layout:1: box: unknown texture 'water' (known: brick, stone, tiles, planks, grate, metal, concrete, marble, "
     "sky; animated: +0panel .. +3panel (+apanel .. +bpanel alternate), +0arrows .. +9arrows (+aarrows .. +jarrows "
     "alternate)); a pool is a line 'liquid X0 Y0 Z0 X1 Y1 Z1 water'\n"},
    {"box 0 0 0 256 256 256\nliquid 0 0 0 64 64 64\n",
     "bad.layout:2: liquid needs its kind after the 6 numbers: water, slime or lava\n"},
    {"box 0 0 0 256 256 256\nliquid 0 0 0 64 64 64 honey\n",
     "bad.layout:2: liquid: unknown kind 'honey' (expected water, slime or lava)\n"},
    {"box 0 0 0 256 256 256\nliquid 0 0 0 64 64 water\n", "bad.layout:2: liquid needs 6 numbers, got 5\n"},
    {"box 0 0 0 256 256 256\nliquid 0 0 64 64 64 0 lava\n",
     "bad.layout:2: liquid is empty or inverted: Z0 64 is not below Z1 0\n"},
    {"box 0 0 0 256 256 256\nliquid = 0 0 0 64 64 64 lava\n",
     "bad.layout:2: liquid takes no '=': write 'liquid 0 0 0 64 64 64 lava'\n"},
    {"box 0 0 0 256 256 256\nliquid 300 0 0 400 64 64 water\n",
     "bad.layout:2: liquid holds no open space; it fills the open space inside its box\n"},
    {"box 0 0 0 256 256 256\ndoor 0 0 0 64 8 128 colour=red\n",
     "bad.layout:2: door: unknown option 'colour=red' (expected texture= or angle=)\n"},
    {"box 0 0 0 256 256 256\ndoor 0 0 0 64 8 128 angle=45.5\n",
     "bad.layout:2: door: angle must be whole degrees 0..359 (counter-clockwise from +x), up or down, not '45.5'\n"},
    {"box 0 0 0 256 256 256\ndoor 0 0 0 64 8 128 texture = planks\n",
     "bad.layout:2: door: options are written without spaces: 'texture = planks' should be 'texture=planks'\n"},
    {"box 0 0 0 256 256 256\nwall 0 0 0 64 8 128 angle=90\n",
     "bad.layout:2: wall: unknown option 'angle=90' (expected texture=)\n"},
    {"box 0 0 0 256 256 256\nwall 0 0 0 64 8 128 texture=*lava\n", "bad.layout:2: wall: unknown texture '*lava'"},
    {"box 0 0 0 256 256 256\ntrigger 0 0 0 64 8 128 class=Once\n",
     "bad.layout:2: trigger: class 'Once' must be lower-case letters, digits and '_'"},
    {"box 0 0 0 256 256 256\ntrigger 0 0 0 64 8 1.5\n", "bad.layout:2: trigger coordinates must be whole numbers, got 1.5\n"},
    {"box 0 0 0 256 256 256\ntitle   \n", "bad.layout:2: title wants a text: title TEXT\n"},
    {"title A\nbox 0 0 0 256 256 256\ntitle B\n", "bad.layout:3: title given twice (first on line 1)\n"},
    {"box 0 0 0 256 256 256\ntitle The \"big\" room\n",
     "bad.layout:2: a title cannot hold '\"' (the map's entities would end there)\n"},
    {"box 0 0 0 256 256 256\ntitle tab\there\n", "bad.layout:2: a title is printable text, not 'tab\\x09here'\n"},
    {"box 0 0 0 256 256 256\ntitle " + std::string(201, 'x') + "\n", "bad.layout:2: a title is at most 200 bytes, not 201\n"},
    {"box 0 0 0 256 256 256\ntitles x\n", "bad.layout:2: unknown word 'titles'"},
};

// True for an empty folder too. Any second name counts, so a temporary file left behind fails as
// surely as the output file.
bool FolderHoldsOnly(const std::string& folder, const std::string& name) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename() != name) return false;
  }
  return true;
}
}  // namespace

TEST(MkMapProgram, HelpPrintsUsage) {
  std::string output;
  EXPECT_EQ(RunCommand(ShellQuote(MkMapPath()) + " --help", &output), 0);
  EXPECT_NE(output.find("Usage: vantry-mkmap"), std::string::npos) << output;
  EXPECT_NE(output.find("--no-vis"), std::string::npos) << output;
}

TEST(MkMapProgram, UsageErrorsExitWithStatus2) {
  struct Case {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"", "vantry-mkmap: give a layout file and an output file (see --help)\n"},
      {"a.layout", "vantry-mkmap: give a layout file and an output file (see --help)\n"},
      {"a.layout b.bsp c.bsp", "vantry-mkmap: give a layout file and an output file (see --help)\n"},
      {"--frobnicate a b", "vantry-mkmap: unknown option --frobnicate (see --help)\n"},
      {"a b --palette", "vantry-mkmap: --palette needs a value: --palette FILE\n"},
      {"--quiet=yes a b", "vantry-mkmap: --quiet takes no value\n"},
      {"--jobs 0 a b", "vantry-mkmap: --jobs needs a whole number 1..1024, not '0'\n"},
      {"--jobs=many a b", "vantry-mkmap: --jobs needs a whole number 1..1024, not 'many'\n"},
  };
  for (const Case& c : cases) {
    std::string output;
    // Status 2 is kept for the command line; a layout that cannot be built gives 1. The message is
    // compared whole, with nothing before or after it.
    EXPECT_EQ(RunCommand(ShellQuote(MkMapPath()) + " " + c.arguments, &output), 2) << c.arguments;
    EXPECT_EQ(output, c.message);
  }
  std::string output;
  EXPECT_EQ(RunCommand(ShellQuote(MkMapPath()) + " --version", &output), 0);
  EXPECT_EQ(output.rfind("vantry-mkmap ", 0), 0u) << output;
}

TEST(MkMapProgram, ProgressLineIsRewrittenInPlaceErasedAndOnlyOnATerminal) {
  // 120 / 4000 is 3%. The counted things follow from the stage: faces for light, leaves for
  // visibility. A total of 0 gives no count at all, so there is no percentage that would divide by
  // 0.
  EXPECT_EQ(ProgressText("light", 120, 4000), "light: 120 of 4000 faces (3%)");
  EXPECT_EQ(ProgressText("visibility", 4000, 4000), "visibility: 4000 of 4000 leaves (100%)");
  EXPECT_EQ(ProgressText("portals", 0, 0), "portals...");
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(TerminalProgressLine(file, "vantry-mkmap").out, nullptr);  // a file is no terminal
  ProgressLine line;
  // Set by hand, which goes past the terminal check above: that is how the bytes can be read back
  // from a file.
  line.out = file;
  line.program = "vantry-mkmap";
  line.start = std::chrono::steady_clock::now();
  ShowProgress(&line, "visibility", 1, 10);
  ShowProgress(&line, "light", 5, 10);
  EraseProgress(&line);
  // The first erase must forget the shown length, or this call would write a second row of blanks.
  EraseProgress(&line);  // nothing shown any more
  std::string first = "vantry-mkmap: visibility: 1 of 10 leaves (10%)";
  std::string second = "vantry-mkmap: light: 5 of 10 faces (50%)";
  // The first line is 46 characters and this one 40: without the 6 blanks the tail of the first
  // would stay on screen. The erase then blanks 46, as the padded line is that wide.
  second.resize(first.size(), ' ');  // padded over the longer line
  std::string expected = "\r" + first + "\r" + second + "\r" + std::string(first.size(), ' ') + "\r";
  // A stream that was written needs a rewind or seek before it may be read.
  std::rewind(file);
  std::string written;
  // c is an int so that EOF stays apart from the byte 0xFF.
  for (int c; (c = std::fgetc(file)) != EOF;) written += static_cast<char>(c);
  std::fclose(file);
  EXPECT_EQ(written, expected);
  // Before the delay nothing shows.
  ProgressLine late = line;
  late.delay = std::chrono::hours(1);
  late.start = std::chrono::steady_clock::now();
  std::FILE* quiet = std::tmpfile();
  // The copy still points at the file closed above, so out has to be replaced before it is used.
  late.out = quiet;
  ShowProgress(&late, "light", 1, 2);
  // ftell counts bytes still in the buffer as well, so 0 means nothing was written and not just
  // nothing flushed.
  EXPECT_EQ(std::ftell(quiet), 0);
  std::fclose(quiet);
}

TEST(MkMapProgram, BadLayoutLineNamesFileAndLineAndWritesNothing) {
  for (const BadLayout& bad : badLayouts) {
    std::string folder = TemporaryFolder("bad");
    WriteFileBytes(folder + "/bad.layout", TextBytes(bad.text));
    std::string output;
    // Run from inside the folder, so that the error names the plain bad.layout without the
    // temporary folder's path.
    int status = RunCommand("cd " + ShellQuote(folder) + " && " + ShellQuote(MkMapPath()) + " bad.layout out.bsp", &output);
    EXPECT_EQ(status, 1) << bad.message;
    EXPECT_EQ(output.rfind("vantry-mkmap: " + bad.message, 0), 0u) << "got: " << output.substr(0, 300);
    // One newline only: a bad line ends the build with a single message, without further errors
    // that follow from it.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    // out.bsp must not exist, not even empty or half written.
    EXPECT_TRUE(FolderHoldsOnly(folder, "bad.layout")) << bad.message;
  }
}

// Line ends of every kind, and numbers in the options' decimal syntax,
// denormals among them.
TEST(MkMapLayout, ReadsEveryLineEndAndEveryDecimalNumber) {
  Layout layout;
  std::string error;
  ASSERT_TRUE(ParseLayout("box 0 0 0 256 256 256\rlight 1e2 .5 5. 3E+2\r\nstart 1e-310 -0 128\nambient 7",
                          "ends.layout", &layout, &error))
      << error;
  ASSERT_EQ(layout.lights.size(), 1u);
  EXPECT_EQ(layout.lights[0].line, 2);
  EXPECT_EQ(layout.lights[0].position[0], 100);
  EXPECT_EQ(layout.lights[0].position[1], 0.5);
  EXPECT_EQ(layout.lights[0].position[2], 5);
  EXPECT_EQ(layout.lights[0].intensity, 300);
  EXPECT_EQ(layout.startLine, 3);
  // 1e-310 is below the smallest normal double, about 2.2e-308. A parser that rounds it to 0 fails
  // here, and one that reports the underflow as an error fails above.
  EXPECT_GT(layout.start[0], 0);
  EXPECT_LT(layout.start[0], 1e-300);
  EXPECT_EQ(layout.ambientLine, 4);
  EXPECT_EQ(layout.ambient, 7);
}

// The layout's limits, at the bound and one past it.
TEST(MkMapLayout, LimitsHoldAtTheirBounds) {
  // The bounds themselves are allowed, apart from the lower one of a light's intensity: 0 is
  // already refused, while 10000 is still taken.
  struct Case {
    std::string line;
    std::string error;  // "" when the line is taken
  } cases[] = {
      {"box -16384 0 0 16384 256 256", ""},
      {"box -16385 0 0 16384 256 256", "limits.layout:1: box coordinate -16385 is outside -16384..16384"},
      {"box 0 0 0 16385 256 256", "limits.layout:1: box coordinate 16385 is outside -16384..16384"},
      {"ambient 255", ""},
      {"ambient 0", ""},
      {"ambient 256", "limits.layout:1: ambient must be a whole number 0..255, got 256"},
      {"ambient -1", "limits.layout:1: ambient must be a whole number 0..255, got -1"},
      {"light 10 10 10 10000", ""},
      {"light 10 10 10 10000.5", "limits.layout:1: light intensity must be above 0 and at most 10000, got 10000.5"},
      {"light 10 10 10 0", "limits.layout:1: light intensity must be above 0 and at most 10000, got 0"},
      {"light 16384 10 10 5", ""},
      {"light 16385 10 10 5", "limits.layout:1: light coordinate 16385 is outside -16384..16384"},
      {"start 0 0 -16384", ""},
      {"start 0 0 -16385", "limits.layout:1: start coordinate -16385 is outside -16384..16384"},
  };
  for (const Case& c : cases) {
    Layout layout;
    std::string error;
    bool taken = ParseLayout(c.line + "\nbox 0 0 0 256 256 256\n", "limits.layout", &layout, &error);
    EXPECT_EQ(taken, c.error.empty()) << c.line << ": " << error;
    // For an accepted row this also demands that error is still empty.
    EXPECT_EQ(error, c.error) << c.line;
  }
}

TEST(MkMapProgram, ExistingOutputSurvivesAFailedBuild) {
  std::string folder = TemporaryFolder("keep");
  // A box with no numbers, so the layout is refused and no map can be made from it.
  WriteFileBytes(folder + "/bad.layout", {'b', 'o', 'x', '\n'});
  WriteFileBytes(folder + "/out.bsp", {1, 2, 3});
  std::string output;
  EXPECT_EQ(RunCommand(ShellQuote(MkMapPath()) + " " + ShellQuote(folder + "/bad.layout") + " " + ShellQuote(folder + "/out.bsp"), &output), 1);
  // The old bytes must still be there: a failed build may neither empty nor remove the file it was
  // to replace.
  EXPECT_EQ(ReadFileBytes(folder + "/out.bsp"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(MkMapProgram, BuildsTheSameBytesEveryTime) {
  std::string folder = TemporaryFolder("twice");
  std::string layout = std::string(VANTRY_SOURCE_DIR) + "/assets/demo.layout";
  std::string output;
  ASSERT_EQ(RunCommand(ShellQuote(MkMapPath()) + " " + ShellQuote(layout) + " " + ShellQuote(folder + "/a.bsp"), &output), 0) << output;
  EXPECT_NE(output.find("a.bsp: "), std::string::npos) << output;
  ASSERT_EQ(RunCommand(ShellQuote(MkMapPath()) + " --quiet " + ShellQuote(layout) + " " + ShellQuote(folder + "/b.bsp"), &output), 0)
      << output;
  // --quiet silences even the summary line that the first run printed, and must not change the
  // map.
  EXPECT_EQ(output, "");
  std::vector<uint8_t> a = ReadFileBytes(folder + "/a.bsp");
  // Two empty files would also be equal, so the size is checked first.
  ASSERT_GT(a.size(), 10000u);
  EXPECT_EQ(a, ReadFileBytes(folder + "/b.bsp"));
  // The demo the build made is the same map.
  std::string built = std::string(VANTRY_BINARY_DIR) + "/demo/demo.bsp";
  // The demo may not have been built, and then there is nothing to compare.
  if (std::filesystem::exists(built)) {
    EXPECT_EQ(a, ReadFileBytes(built));
  }
  // And it loads.
  std::string report;
  EXPECT_EQ(LoadBytesCapturing(a, &report), 0) << report;
}

TEST(MkMapProgram, PaletteOptionMatchesTexturesToAnotherPalette) {
  std::string folder = TemporaryFolder("palette");
  WriteFileBytes(folder + "/room.layout", {'b', 'o', 'x', ' ', '0', ' ', '0', ' ', '0', ' ', '6', '4', ' ',
                                           '6', '4', ' ', '6', '4', '\n'});
  // Only two entries: black (0) and one grey (7); every texel becomes 7.
  std::vector<uint8_t> palette(768, 255);
  // The 768 bytes are 256 colours of three bytes, white to begin with. Colour 0 takes bytes 0..2
  // and colour 7 bytes 21..23.
  for (int c = 0; c < 3; ++c) palette[c] = 0;
  for (int c = 0; c < 3; ++c) palette[3 * 7 + c] = 128;
  WriteFileBytes(folder + "/grey.lmp", palette);
  std::string output;
  std::string command = ShellQuote(MkMapPath()) + " --quiet --palette " + ShellQuote(folder + "/grey.lmp") + " " +
                        ShellQuote(folder + "/room.layout") + " " + ShellQuote(folder + "/room.bsp");
  ASSERT_EQ(RunCommand(command, &output), 0) << output;
  std::string report;
  ASSERT_EQ(LoadBytesCapturing(ReadFileBytes(folder + "/room.bsp"), &report), 0) << report;
  // Map() gives the map that the last load left, so the load has to come first.
  const MapData& map = Map();
  ASSERT_EQ(TextureCount(map), 3);
  for (int t = 0; t < TextureCount(map); ++t) {
    MipTextureHead head = ReadMipTextureHead(map, t);
    // Level offsets count from the texture's own head and texture offsets from the start of the
    // lump, so both are added.
    const uint8_t* texels = map.textureData.data() + TextureOffset(map, t) + head.levelOffsets[0];
    // ASSERT stops at the first wrong texel, where EXPECT could report thousands.
    for (uint32_t i = 0; i < head.width * head.height; ++i) ASSERT_TRUE(texels[i] == 7 || texels[i] == 0) << t;
  }
  WriteFileBytes(folder + "/short.lmp", {1, 2, 3});
  // A palette of the wrong size must end the run with no map left behind, not fall back to another
  // palette.
  EXPECT_EQ(RunCommand(ShellQuote(MkMapPath()) + " --palette " + ShellQuote(folder + "/short.lmp") + " " +
                           ShellQuote(folder + "/room.layout") + " " + ShellQuote(folder + "/other.bsp"),
                       &output),
            1);
  EXPECT_NE(output.find("short.lmp is 3 bytes, not 768"), std::string::npos) << output;
  EXPECT_FALSE(std::filesystem::exists(folder + "/other.bsp"));
}

TEST(MkMapProgram, StartGoesIntoTheEntities) {
  std::string report;
  ASSERT_EQ(LoadBuiltMap(BuildLayoutText("box 0 0 0 200 200 128\nstart 50 60 70\n"), &report), 0) << report;
  // Built from a char pointer, so the string ends at the lump's closing 0; the text must have one.
  std::string entities(reinterpret_cast<const char*>(Map().lump0Bytes.data()));
  EXPECT_NE(entities.find("\"classname\" \"info_player_start\"\n\"origin\" \"50 60 70\""), std::string::npos)
      << entities;
  // Without a start, and with the viewer's start point solid: the middle of
  // the first box, a little above its floor.
  ASSERT_EQ(LoadBuiltMap(BuildLayoutText("box 0 0 0 200 200 128\n"), &report), 0) << report;
  entities = reinterpret_cast<const char*>(Map().lump0Bytes.data());
  // Half of 200 in x and y gives 100 100; the viewer's point 500 240 100 lies outside this box.
  EXPECT_NE(entities.find("\"origin\" \"100 100 48\""), std::string::npos) << entities;
}

TEST(MkMapProgram, DefaultStartLiesInOpenSpaceOfTheDemo) {
  std::string report;
  ASSERT_EQ(LoadBuiltMap(BuildLayoutText(DemoLayoutText()), &report), 0) << report;
  const MapData& map = Map();
  // The viewer's start must be inside an empty leaf, away from the walls.
  int32_t n = map.models[0].rootNode;
  const float start[3] = {500, 240, 100};
  // Walks from the world's root to a leaf: 0 and up is a node, below 0 a leaf. start[plane.type]
  // takes the coordinate the plane cuts, which holds only for planes along an axis, types 0 to 2;
  // a slanted plane would need a dot product.
  while (n >= 0) {
    const MapNode& node = map.nodes[n];
    const MapPlane& plane = map.planes[node.planeIndex];
    n = node.children[start[plane.type] >= plane.distance ? 0 : 1];
  }
  // The leaf index is ~n: -1 gives 0, the shared solid leaf, and -2 gives 1, so above 0 the point
  // is not in solid space.
  EXPECT_GT(~n, 0);
}
