// vantry-bench: option errors, a refused map, the frame counts it reports,
// and that stage timing leaves the drawn frames unchanged.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/stage_clock.h"
#include "tests/support/test_support.h"

namespace {
std::string BenchPath() { return std::string(VANTRY_BINARY_DIR) + "/tools/bench/vantry-bench"; }

struct Result {
  int status;
  std::string out;
  std::string err;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Result RunBench(const std::string& folder, const std::string& arguments) {
  std::string out = folder + "/stdout.txt";
  std::string err = folder + "/stderr.txt";
  std::string command = "cd '" + folder + "' && '" + BenchPath() + "' " + arguments + " >'" + out +
                        "' 2>'" + err + "'";
  int raw = std::system(command.c_str());
  int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return {status, ReadText(out), ReadText(err)};
}

// The tool is built with everything else; a partial build skips these tests.
#define BENCH_OR_SKIP()                                                                   \
  do {                                                                                    \
    if (!std::filesystem::exists(BenchPath())) GTEST_SKIP() << "vantry-bench not built"; \
  } while (0)
}  // namespace

TEST(VantryBench, BadOptionsExitTwoWithOneLine) {
  BENCH_OR_SKIP();
  std::string folder = TemporaryFolder("options");
  const char* const cases[] = {"",          "--frames 1 a.bsp", "--repeat 0 a.bsp", "--repeat",
                               "--bogus a.bsp", "a.bsp b.bsp",   "--keys 'a\\' a.bsp"};
  for (const char* arguments : cases) {
    Result r = RunBench(folder, arguments);
    EXPECT_EQ(r.status, 2) << arguments;
    EXPECT_EQ(r.err.rfind("vantry-bench: ", 0), 0u) << arguments;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << arguments;
    EXPECT_EQ(r.out, "") << arguments;
  }
}

TEST(VantryBench, RefusedMapExitsOneWithTheViewersReport) {
  BENCH_OR_SKIP();
  std::string folder = TemporaryFolder("badmap");
  WriteFileBytes(folder + "/bad.bsp", {1, 2, 3});
  Result r = RunBench(folder, "bad.bsp");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("ERROR"), std::string::npos) << r.out;
}

TEST(VantryBench, ReportsTheFramesOfEachRun) {
  BENCH_OR_SKIP();
  std::string folder = TemporaryFolder("frames");
  WriteFileBytes(folder + "/room.bsp", RoomFixtureBytes());
  WriteColourFiles(folder);
  Result r = RunBench(folder,
                      "--json --no-timing --frames 7 --repeat 2 --keys w,d --position 128,128,128 "
                      "room.bsp");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"repeat\": 2,"), std::string::npos);
  // Two runs and the median, each with 7 frames presented and 6 measured.
  size_t count = 0;
  for (size_t at = r.out.find("\"frames\": 7, \"measuredFrames\": 6,"); at != std::string::npos;
       at = r.out.find("\"frames\": 7, \"measuredFrames\": 6,", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 3u) << r.out;
  EXPECT_NE(r.out.find("\"usSpans\": null"), std::string::npos);

  Result table = RunBench(folder, "--frames 3 --position 128,128,128 room.bsp");
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.out.find("frames measured"), std::string::npos) << table.out;
}

TEST(VantryBench, StageTimingLeavesFramesUnchanged) {
  std::string folder = TemporaryFolder("timing");
  WriteFileBytes(folder + "/room.bsp", RoomFixtureBytes());
  WriteColourFiles(folder);
  Flight flight;
  flight.map = folder + "/room.bsp";
  flight.palette = folder + "/palette.lmp";
  flight.colourMap = folder + "/colormap.lmp";
  flight.frames = 12;
  flight.keyGroups = {"wd", "", "", "v", "", "", "3"};
  flight.position[0] = flight.position[1] = flight.position[2] = 128;
  EnableStageTiming(false);
  std::vector<std::vector<uint8_t>> plain = RunFlight(flight);
  EnableStageTiming(true);
  std::vector<std::vector<uint8_t>> timed = RunFlight(flight);
  EnableStageTiming(false);
  ASSERT_EQ(plain.size(), 12u);
  EXPECT_TRUE(plain == timed);
}
