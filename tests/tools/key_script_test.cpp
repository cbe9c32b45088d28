// Scripted keys: the group syntax of --keys and of key files (held controls
// included), the compact store (only groups that hold something),
// --keys-file giving the flight that --keys gives, a held flight that ends
// where the camera options reproduce it, and a flight far longer than any
// argument could carry.
#include "tools/common/key_script.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/headless.h"
#include "platform/platform.h"
#include "shell/viewer.h"
#include "tests/support/test_support.h"
#include "tools/common/flight.h"

namespace {
// Some tests run this program as a user would; the others call the parser or the viewer within the
// test process.
const std::string render = std::string(VANTRY_BINARY_DIR) + "/tools/render/vantry-render";

// With lines set, line ends separate groups as well as commas; without it only commas do. A parse
// failure is recorded but does not stop the caller, since a function that returns a value cannot
// use the ASSERT macros.
std::vector<std::string> Parsed(std::string_view text, bool lines) {
  KeyScript script;
  std::string error;
  EXPECT_TRUE(ParseKeyScript(text, lines, "test", &script, &error)) << error;
  return KeyGroups(script);
}
}  // namespace

TEST(KeyScript, GroupsAreSeparatedByCommasAndInFilesByLineEnds) {
  using Groups = std::vector<std::string>;
  // Two commas in a row leave an empty group, a frame without keys, while an escaped comma is a
  // code within its group.
  EXPECT_EQ(Parsed("w,,d\\,x", false), (Groups{"w", "", "d,x"}));
  // The escape \e becomes the byte 0x1b and a doubled backslash becomes one. The comma at the end
  // opens one more, empty group.
  EXPECT_EQ(Parsed("w\\e\\\\,", false), (Groups{"w\x1b\\", ""}));
  EXPECT_EQ(Parsed("w\nd", false), (Groups{"w\nd"}));  // an argument's line end is a code
  // A carriage return with its line feed is one line end, and the space before the last letter is
  // kept, because a space is itself a key code.
  EXPECT_EQ(Parsed("w\n\nd,x\r\n a\n", true), (Groups{"w", "", "d", "x", " a"}));
  EXPECT_EQ(Parsed("w\n\n", true), (Groups{"w", ""}));  // only the last line end ends nothing
  // Even an empty text is one empty group, not none.
  EXPECT_EQ(Parsed("", true), (Groups{""}));

  // Held controls: stored with their frame, even without codes.
  KeyScript script;
  std::string error;
  ASSERT_TRUE(ParseKeyScript("\\U\\S,,w\\L\\R\\P\\N\\D", false, "--keys", &script, &error)) << error;
  // The text has three groups, but the empty middle one takes no entry; the player still has to
  // count it as frame 1.
  ASSERT_EQ(script.groups.size(), 2u);
  KeyScriptPlayer player(&script);
  EXPECT_EQ(player.At(0).held, HeldForward | HeldFast);
  EXPECT_EQ(player.At(1).held, 0u);
  EXPECT_EQ(player.At(2).held, HeldTurnLeft | HeldTurnRight | HeldUp | HeldDown | HeldBack);
  EXPECT_EQ(player.At(2).codes, "w");
  // Held controls are written before the codes and in a fixed order, so the text can differ from
  // what was parsed: here \D moves to the front and w to the end.
  EXPECT_EQ(FormatKeyScript(script), "\\U\\S,,\\D\\L\\R\\P\\Nw");

  EXPECT_FALSE(ParseKeyScript("ab\\", true, "keys.txt", &script, &error));
  // The message starts with the source name handed to the parser, so a user sees whether a file or
  // the argument is wrong.
  EXPECT_EQ(error, "keys.txt ends in a lone backslash");
  EXPECT_FALSE(ParseKeyScript("a\\q", false, "--keys", &script, &error));
  EXPECT_EQ(error, "--keys has an unknown escape \\q");
}

TEST(KeyScript, OnlyGroupsThatHoldCodesAreStored) {
  KeyScript script;
  std::string error;
  // The 299998 line ends put w in group 299998, counted from 0. The line end after it opens no
  // further group, so the count is 299999.
  std::string text = "dd" + std::string(299998, '\n') + "w\n";
  ASSERT_TRUE(ParseKeyScript(text, true, "test", &script, &error));
  EXPECT_EQ(script.groupCount, 299999);
  EXPECT_EQ(script.codes, "ddw");
  ASSERT_EQ(script.groups.size(), 2u);
  KeyScriptPlayer player(&script);
  EXPECT_EQ(player.At(0).codes, "dd");
  EXPECT_EQ(player.At(1).codes, "");
  EXPECT_EQ(player.At(299998).codes, "w");
  // A frame past the last group has no keys and is not an error, so a flight may be longer than
  // its script.
  EXPECT_EQ(player.At(299999).codes, "");
  EXPECT_EQ(FormatKeyScript(script), "dd" + std::string(299998, ',') + "w");
}

TEST(KeyScript, AKeyFileOrStandardInputGivesTheFramesOfTheSameKeysGiven) {
  std::string dir = RoomFolder("keys");
  // The fourth line holds both an escaped comma, which is a key, and a plain one, which starts a
  // new group. That makes five groups for six frames, so the last frame runs without keys.
  WriteFileBytes(dir + "/keys.txt", TextBytes("ww\n\nd\n\\,c,v\n"));
  std::string common = " --format raw --frames 6 --position 128,40,128 --palette " + dir + "/palette.lmp --colormap " +
                       dir + "/colormap.lmp " + dir + "/room.bsp";
  std::string output;
  // The single quotes keep the shell from removing the backslash before the comma.
  ASSERT_EQ(RunCommand(render + " --keys 'ww,,d,\\,c,v' --out " + dir + "/a" + common, &output), 0) << output;
  ASSERT_EQ(RunCommand(render + " --keys-file " + dir + "/keys.txt --out " + dir + "/b" + common, &output), 0)
      << output;
  // A lone hyphen as the file name reads the keys from standard input.
  ASSERT_EQ(RunCommand(render + " --keys-file - --out " + dir + "/c" + common + " < " + dir + "/keys.txt", &output),
            0)
      << output;
  for (int frame = 0; frame < 6; ++frame) {
    std::string name = "/frame-000" + std::to_string(frame) + ".raw";
    std::vector<uint8_t> expected = ReadFileBytes(dir + "/a" + name);
    EXPECT_EQ(ReadFileBytes(dir + "/b" + name), expected) << name;
    EXPECT_EQ(ReadFileBytes(dir + "/c" + name), expected) << name;
  }
  // The keys must change the picture, or three equal flights would prove nothing.
  EXPECT_NE(ReadFileBytes(dir + "/a/frame-0000.raw"), ReadFileBytes(dir + "/a/frame-0005.raw"));

  // Status 2 is for options that contradict each other, status 1 for a key file that cannot be
  // read. The output is compared whole, so nothing may be printed besides the message.
  struct Case {
    std::string arguments;
    int status;
    std::string output;
  } cases[] = {
      {"--keys w --keys-file k.txt x.bsp", 2, "vantry-render: give --keys or --keys-file, not both\n"},
      {"--keys-file " + dir + "/none.txt --out " + dir + "/d" + common, 1,
       "vantry-render: cannot read " + dir + "/none.txt: No such file or directory\n"},
      {"--keys-file " + dir + " --out " + dir + "/d" + common, 1,
       "vantry-render: cannot read " + dir + ": is a folder, not a file\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunCommand(render + " " + c.arguments, &output), c.status) << c.arguments;
    EXPECT_EQ(output, c.output) << c.arguments;
  }
}

TEST(KeyScript, HeldControlsFlyAsInTheWindowAndTheCameraOptionsGiveTheLastFrameAgain) {
  std::string dir = RoomFolder("held");
  std::string common = " --format raw --palette " + dir + "/palette.lmp --colormap " + dir + "/colormap.lmp " +
                       dir + "/room.bsp";
  // In the flight below, standard error is joined to the captured output before standard output is
  // thrown away. The other order would lose both; this one leaves just the trace to compare.
  std::string output;
  // Forward 2, forward fast 8, then turning right 256 while rising 2.
  ASSERT_EQ(RunCommand("{ " + render + " --position 128,40,128 --frames 4 --trace --keys '\\U,\\U\\S,\\R\\P' --out " +
                           dir + "/flown" + common + " 2>&1 >/dev/null; }",
                       &output),
            0)
      << output;
  // Frame 0 shows the start position, so a group's movement appears one line later: \U in group 0
  // gives 42 in frame 1.
  EXPECT_EQ(output,
            "frame 0  position 128.0,40.0,128.0  angles 0,0,0  leaf 1\n"
            "frame 1  position 128.0,42.0,128.0  angles 0,0,0  leaf 1\n"
            "frame 2  position 128.0,50.0,128.0  angles 0,0,0  leaf 1\n"
            "frame 3  position 128.0,50.0,130.0  angles 0,0,256  leaf 1\n");
  // The position and angles are those traced for frame 3, given as options to a run without keys.
  // Its first frame must equal the last one flown.
  ASSERT_EQ(RunCommand(render + " --position 128,50,130 --angles 0,0,256 --out " + dir + "/again" + common, &output), 0)
      << output;
  EXPECT_EQ(ReadFileBytes(dir + "/again/frame-0000.raw"), ReadFileBytes(dir + "/flown/frame-0003.raw"));
}

TEST(KeyScript, AFlightOfThreeHundredThousandFramesRuns) {
  std::string dir = RoomFolder("long");
  // d at frame 0 turns 128 a frame until space at frame 299000.
  constexpr int Frames = 300000;
  // The space follows 299000 line ends and so lies in group 299000. The line ends after it only
  // add empty groups.
  std::string keys = "d" + std::string(299000, '\n') + " " + std::string(Frames - 299001, '\n');
  WriteFileBytes(dir + "/keys.txt", TextBytes(keys));
  FlightOptions options;
  options.frames = Frames;
  options.keySource = KeySource::File;
  options.keyFile = dir + "/keys.txt";
  std::string error;
  // The keys are read from the file into the options here, so this has to come before the flight
  // is scripted from them.
  ASSERT_TRUE(ReadFlightKeys(&options, &error)) << error;
  EXPECT_EQ(options.keys.groups.size(), 2u);
  options.run.mapPath = dir + "/room.bsp";
  options.run.palettePath = dir + "/palette.lmp";
  options.run.colourMapPath = dir + "/colormap.lmp";
  // Far outside the room, looking away: frames are cheap.
  options.run.start.position[0] = options.run.start.position[1] = options.run.start.position[2] = 5000;
  int shown = 0;
  // The headless platform is shared by the tests in this process, so it is cleared before the
  // flight is set up on it.
  ResetHeadless();
  ScriptHeadlessFlight(options, [](int, void* count) { ++*static_cast<int*>(count); }, &shown);
  EXPECT_EQ(RunVantry(options.run), 0);
  // The headless state outlives this test while the options and the counter are locals, so the
  // hook is dropped before they go.
  Headless().onShow = nullptr;
  EXPECT_EQ(shown, Frames);
  // The yaw wraps at 16 bits: 128 times 299000 is 38272000, which leaves 64512. A turn that
  // started or stopped one frame off would differ by 128.
  EXPECT_EQ(Camera().angles.yaw, static_cast<uint16_t>(128u * 299000u));
  // The space must also have ended the turning itself, not merely been read.
  EXPECT_EQ(Camera().angularVelocity[2], 0);
}
