// vantry-bench: option errors, a refused map, the frame counts it reports,
// its header and spread, stage times that are never negative, and that stage
// timing leaves the drawn frames unchanged. The figures' arithmetic is
// checked on made-up runs in bench_figures_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/stage_clock.h"
#include "tests/support/test_support.h"

namespace {
std::string BenchPath() { return BuiltProgram("tools/bench/vantry-bench"); }

using Result = ProgramRun;

Result RunBench(const std::string& folder, const std::string& arguments) {
  return RunSplit("cd " + ShellQuote(folder) + " && " + ShellQuote(BenchPath()) + " " + arguments);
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
                               "--bogus a.bsp", "a.bsp b.bsp",   "--keys 'a\\' a.bsp",
                               "--keys '\\e' a.bsp", "--keys 'wQ,d' a.bsp",
                               "--scale 0 a.bsp", "--size 1920x a.bsp", "--scale 2 --size 640x480 a.bsp",
                               "--threads 0 a.bsp"};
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

namespace {
// The values of one JSON figure, in the order they appear ("runs" first,
// then min, median and max).
std::vector<double> JsonValues(const std::string& json, const std::string& key) {
  std::vector<double> values;
  const std::string pattern = "\"" + key + "\": ";
  for (size_t at = json.find(pattern); at != std::string::npos; at = json.find(pattern, at + 1)) {
    values.push_back(std::strtod(json.c_str() + at + pattern.size(), nullptr));
  }
  return values;
}

// The values on the table row whose label is `label`.
std::vector<std::string> TableRow(const std::string& table, const std::string& label) {
  std::istringstream lines(table);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(label + " ", 0) != 0) continue;
    std::istringstream words(line.substr(label.size()));
    std::vector<std::string> values;
    for (std::string word; words >> word;) values.push_back(word);
    return values;
  }
  return {};
}
}  // namespace

TEST(VantryBench, ReportsEachRunAndTheSpreadOfRepeatedRuns) {
  BENCH_OR_SKIP();
  std::string folder = RoomFolder("frames");
  Result r = RunBench(folder,
                      "--json --no-timing --frames 7 --repeat 2 --keys 'w,\\,d' --position 128,128,128 "
                      "room.bsp");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"repeat\": 2,"), std::string::npos);
  // Two runs, then their minimum, median and maximum: 7 frames presented and 6 measured.
  EXPECT_EQ(JsonValues(r.out, "frames"), (std::vector<double>{7, 7, 7, 7, 7, 7})) << r.out;
  EXPECT_EQ(JsonValues(r.out, "measuredFrames"), (std::vector<double>{6, 6, 6, 6, 6})) << r.out;
  std::vector<double> fps = JsonValues(r.out, "fps");
  ASSERT_EQ(fps.size(), 5u);
  EXPECT_EQ(fps[2], std::min(fps[0], fps[1]));
  EXPECT_EQ(fps[4], std::max(fps[0], fps[1]));
  EXPECT_NE(r.out.find("\"usSpans\": null"), std::string::npos);
  // What was measured.
  EXPECT_NE(r.out.find("\"position\": [128, 128, 128],"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"keys\": \"w,\\\\,d\","), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"build\": \""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"processor\": \""), std::string::npos) << r.out;
}

TEST(VantryBench, TableHasOneColumnForOneRunAndThreeForSeveral) {
  BENCH_OR_SKIP();
  std::string folder = RoomFolder("table");
  Result one = RunBench(folder, "--frames 3 --position 128,128,128 --angles 0,0,16384 room.bsp");
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_NE(one.out.find("camera position 128,128,128 angles 0,0,16384, keys none"),
            std::string::npos)
      << one.out;
  EXPECT_NE(one.out.find("build "), std::string::npos) << one.out;
  EXPECT_EQ(TableRow(one.out, "figure"), (std::vector<std::string>{"run"})) << one.out;
  EXPECT_EQ(TableRow(one.out, "frames measured"), (std::vector<std::string>{"2"})) << one.out;
  Result three = RunBench(folder, "--frames 3 --repeat 3 --position 128,128,128 room.bsp");
  ASSERT_EQ(three.status, 0) << three.err;
  EXPECT_EQ(TableRow(three.out, "figure"), (std::vector<std::string>{"min", "median", "max"}))
      << three.out;
  EXPECT_EQ(TableRow(three.out, "frames measured"), (std::vector<std::string>{"2", "2", "2"}))
      << three.out;
}

// The stage figures are printed as measured (a negative one would show a
// stage counted twice or outside the interval): none is below zero in a
// real run either. Memory is each run's own.
TEST(VantryBench, NoStageTimeIsNegativeAndMemoryIsReported) {
  BENCH_OR_SKIP();
  std::string folder = RoomFolder("stages");
  Result r = RunBench(folder, "--json --frames 3 --repeat 5 --position 128,128,128 room.bsp");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* key : {"usVisibility", "usWalkSetup", "usSurfaces", "usScan", "usSpans",
                          "usPresent", "usOther", "nsScanPerFace"}) {
    std::vector<double> values = JsonValues(r.out, key);
    ASSERT_EQ(values.size(), 8u) << key;
    for (double v : values) EXPECT_GE(v, 0) << key << "\n" << r.out;
  }
  for (double bytes : JsonValues(r.out, "cachePeakBytes")) {
    EXPECT_GT(bytes, 0);
    EXPECT_LE(bytes, 16 * 1048576);
  }
  std::vector<double> peaks = JsonValues(r.out, "peakRssKiB");
  ASSERT_EQ(peaks.size(), 8u) << r.out;
  for (double kib : peaks) EXPECT_GT(kib, 1000);
}

TEST(VantryBench, StageTimingLeavesFramesUnchanged) {
  Flight flight = RoomFlight(RoomFolder("timing"));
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
