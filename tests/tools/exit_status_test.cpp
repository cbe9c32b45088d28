// Every program's exit statuses in one table: 0 on success (and for --help
// and --version), 1 on refused input with its report, 2 on a usage error
// as one line "program: message" on standard error and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "map/map_writer.h"
#include "tests/support/test_support.h"

namespace {
// One command line and the status it must end with. The arguments are shell text, so quotes in
// them are taken off by the shell and '' passes an empty argument.
struct StatusCase {
  const char* program;  // in the build folder
  const char* arguments;
  int status;
};

// File names are relative to the folder the test fills before each run; missing.bsp is
// deliberately not made there. Several rows come in pairs on both sides of a limit, such as --fps
// 50 and 51 for a GIF or --position 1e9 and 1000000001. Status 1 goes to well-formed arguments
// whose files fail, as with an output path that is a file already.
const StatusCase statusCases[] = {
    {"tools/render/vantry-render", "--help", 0},
    {"tools/render/vantry-render", "--version", 0},
    {"tools/render/vantry-render", "--format raw --out frames --position 128,40,128 room.bsp", 0},
    {"tools/render/vantry-render", "--out frames broken.bsp", 1},
    {"tools/render/vantry-render", "--out frames missing.bsp", 1},
    {"tools/render/vantry-render", "--start --out frames room.bsp", 1},  // no player start
    {"tools/render/vantry-render", "--out room.bsp room.bsp", 1},
    {"tools/render/vantry-render", "", 2},
    {"tools/render/vantry-render", "--frames 0 room.bsp", 2},
    {"tools/render/vantry-render", "--fps 50 --format gif --out a.gif --position 128,40,128 room.bsp", 0},
    {"tools/render/vantry-render", "--fps 1 --format gif --out a.gif --position 128,40,128 room.bsp", 0},
    {"tools/render/vantry-render", "--fps 51 --format gif --out a.gif room.bsp", 2},
    {"tools/render/vantry-render", "--fps 0 --format gif --out a.gif room.bsp", 2},
    {"tools/render/vantry-render", "--position 1e9,-1e9,0 --out frames room.bsp", 0},
    {"tools/render/vantry-render", "--position 1000000001,0,0 room.bsp", 2},
    {"tools/render/vantry-render", "--angles 65535,0,0 --out frames room.bsp", 0},
    {"tools/render/vantry-render", "--fps 10 room.bsp", 2},
    {"tools/render/vantry-render", "--position 0x10,0,0 room.bsp", 2},
    {"tools/render/vantry-render", "room.bsp room.bsp", 2},
    {"tools/mapinfo/vantry-mapinfo", "--version", 0},
    {"tools/mapinfo/vantry-mapinfo", "room.bsp", 0},
    {"tools/mapinfo/vantry-mapinfo", "--json room.bsp", 0},
    {"tools/mapinfo/vantry-mapinfo", "broken.bsp", 1},
    {"tools/mapinfo/vantry-mapinfo", "--json broken.bsp", 1},
    {"tools/mapinfo/vantry-mapinfo", "--json missing.bsp", 1},
    {"tools/mapinfo/vantry-mapinfo", "--plan folder room.bsp", 1},
    {"tools/mapinfo/vantry-mapinfo", "--json --plan folder room.bsp", 1},
    {"tools/mapinfo/vantry-mapinfo", "--plan '' room.bsp", 2},
    {"tools/mapinfo/vantry-mapinfo", "--json=1 room.bsp", 2},
    {"tools/mapinfo/vantry-mapinfo", "", 2},
    {"tools/mkmap/vantry-mkmap", "--version", 0},
    {"tools/mkmap/vantry-mkmap", "--quiet --no-light --no-vis room.layout made.bsp", 0},
    {"tools/mkmap/vantry-mkmap", "bad.layout made.bsp", 1},
    {"tools/mkmap/vantry-mkmap", "room.layout folder", 1},
    {"tools/mkmap/vantry-mkmap", "room.layout", 2},
    {"tools/mkmap/vantry-mkmap", "--jobs 0 room.layout made.bsp", 2},
    {"tools/mkmap/vantry-mkmap", "--jobs 1025 room.layout made.bsp", 2},
    {"tools/mkpalette/vantry-mkpalette", "--version", 0},
    {"tools/mkpalette/vantry-mkpalette", "colours", 0},
    {"tools/mkpalette/vantry-mkpalette", "room.bsp", 1},
    {"tools/mkpalette/vantry-mkpalette", "", 2},
    {"tools/mkpalette/vantry-mkpalette", "a b", 2},
    {"tools/bench/vantry-bench", "--version", 0},
    {"tools/bench/vantry-bench", "--no-timing --frames 2 --position 128,40,128 room.bsp", 0},
    {"tools/bench/vantry-bench", "--frames 2 broken.bsp", 1},
    {"tools/bench/vantry-bench", "--frames 1 room.bsp", 2},
    {"tools/bench/vantry-bench", "--repeat 1001 room.bsp", 2},
    {"tools/bench/vantry-bench", "--keys '\\e' room.bsp", 2},
    {"shell/vantry", "--help", 0},
    {"shell/vantry", "broken.bsp", 1},
    {"shell/vantry", "", 1},  // the map file alone or the usage line, as the viewer always took it
    {"shell/vantry", "--bogus room.bsp", 2},
    {"shell/vantry", "--angles 0,0,65536 room.bsp", 2},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StatusCase. Without it a failing row would be shown as the raw bytes of the struct.
void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.program << " " << c.arguments; }

class ExitStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(ExitStatus, IsWhatTheConventionSays) {
  const StatusCase& c = GetParam();
  std::string program = BuiltProgram(c.program);
  // Leaves before any file is made, so a partial build reports the row as skipped and not as
  // failed.
  if (!std::filesystem::exists(program)) GTEST_SKIP() << c.program << " was not built";
  std::string dir = RoomFolder("files");
  MapData broken = RoomFixture();
  // A single changed index makes broken.bsp; everything else in it is the valid room, so the
  // refusal comes from this face.
  broken.faces[2].surfaceInfoIndex = 40;
  WriteFileBytes(dir + "/broken.bsp", SerializeMap(broken));
  WriteFileBytes(dir + "/room.layout", TextBytes("box 0 0 0 256 256 256\nstart 128 128 48\n"));
  // A box here has five numbers where the good layout has six.
  WriteFileBytes(dir + "/bad.layout", TextBytes("box 0 0 0 256 256\n"));
  // A directory stands where a program expects to write a file, which gives the status 1 rows for
  // --plan folder and for the map output named folder.
  std::filesystem::create_directory(dir + "/folder");
  // The arguments stay unquoted so that the shell splits them, while the folder and the program
  // path are quoted.
  ProgramRun run = RunSplit("cd " + ShellQuote(dir) + " && " + ShellQuote(program) + " " + c.arguments);
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  if (c.status == 2) {
    // The prefix is the last part of the path: tools/render/vantry-render must begin its message
    // with "vantry-render: ".
    std::string name = std::filesystem::path(c.program).filename().string();
    EXPECT_EQ(run.err.rfind(name + ": ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
  }
  if (c.status == 1) {
    // Programs differ in which stream carries the report, so text on either one is enough.
    EXPECT_NE(run.out + run.err, "");
  }
}

// Makes one test per row, numbered by its place in the table; a row put in the middle renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(Programs, ExitStatus, testing::ValuesIn(statusCases));
}  // namespace
