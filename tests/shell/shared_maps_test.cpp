// Whole frames of the shared maps from the camera positions their README
// lists: covered, colourful, repeatable, and leaving no face marked.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "map/loader.h"
#include "shell/display.h"
#include "shell/viewer.h"
#include "tests/support/test_support.h"
#include "view/view_state.h"
#include "visibility/render_frame.h"

namespace {
struct Position {
  const char* map;
  float x, y, z;
  uint16_t yaw;
};

const Position positions[] = {
    {"tiny.bsp", 500, 240, 100, 0},       {"tiny.bsp", 420, 140, 200, 8192},
    {"tiny.bsp", 600, 350, 60, 40960},    {"box.bsp", 500, 240, 100, 0},
    {"box.bsp", 40, 600, 128, 24576},     {"box.bsp", 950, 600, 200, 40960},
    {"box.bsp", 512, -100, 60, 0},        {"box.bsp", 1000, -100, 200, 57344},
    {"rooms.bsp", 500, 240, 100, 0},      {"rooms.bsp", 512, 1008, 200, 16384},
    {"rooms.bsp", -256, 1008, 128, 16384}, {"rooms.bsp", 0, 1776, 200, 16384},
    {"rooms.bsp", 1440, 40, 200, 57344},  {"rooms.bsp", 1400, 1900, 250, 40960},
    {"rooms.bsp", 512, 1700, 350, 32768},
};

void LoadShared(const std::string& dir, const char* map) {
  FatalThrows throws;
  LoadBSPFile((dir + "/" + map).c_str());
  LoadPaletteAndColourMap((dir + "/palette.lmp").c_str(), (dir + "/colormap.lmp").c_str());
  PrepareRenderer();
}

std::vector<uint8_t> Render(const Position& p, uint8_t fill) {
  std::vector<uint8_t> buffer(64000, fill);
  const float camera[3] = {p.x, p.y, p.z};
  RenderFrame(CurrentRenderer(), buffer.data(), 320, ClassicView(camera, {0, 0, p.yaw}));
  return buffer;
}
}  // namespace

TEST(SharedMaps, FramesFromTheListedPositionsAreCoveredAndRepeatable) {
  std::string dir;
  SHARED_MAP_OR_SKIP("", dir);
  for (const Position& p : positions) {
    LoadShared(dir, p.map);
    std::vector<uint8_t> zero = Render(p, 0x00);
    const std::vector<uint8_t>& marks = CurrentRenderer()->sets.markedFaceBits;
    EXPECT_TRUE(std::all_of(marks.begin(), marks.end(), [](uint8_t b) { return b == 0; }))
        << p.map << " " << p.x << "," << p.y;
    std::vector<uint8_t> full = Render(p, 0xFF);
    int covered = 0;
    for (int i = 0; i < 64000; ++i) covered += zero[i] == full[i];
    EXPECT_GT(covered, 64000 * 99 / 100) << p.map << " " << p.x << "," << p.y;
    std::set<uint8_t> colours(zero.begin(), zero.end());
    EXPECT_GT(colours.size(), 20u) << p.map << " " << p.x << "," << p.y;
    EXPECT_EQ(Render(p, 0x00), zero) << p.map << " " << p.x << "," << p.y;
  }
}

TEST(SharedMaps, FlightThroughEachMapRendersEveryFrame) {
  std::string dir;
  SHARED_MAP_OR_SKIP("", dir);
  for (const char* map : {"tiny.bsp", "box.bsp", "rooms.bsp"}) {
    Flight flight = SharedFlight(dir + map);
    flight.frames = 40;
    flight.keyGroups = {"w", "", "", "", "d", "", "", "", " ", "ww3", "", "", "a", "", "v", "", "e"};
    std::vector<std::vector<uint8_t>> frames = RunFlight(flight);
    ASSERT_EQ(frames.size(), 40u) << map;
    EXPECT_NE(frames[0], frames[3]) << map;  // moved
    EXPECT_EQ(frames[8], frames[9]) << map;  // space after frame 8 stopped everything
  }
}

TEST(SharedMaps, StillCameraAtTheDefaultStartShowsOneFrame) {
  std::string dir;
  SHARED_MAP_OR_SKIP("rooms.bsp", dir);
  Flight flight = SharedFlight(dir);
  flight.frames = 5;
  std::vector<std::vector<uint8_t>> frames = RunFlight(flight);
  ASSERT_EQ(frames.size(), 5u);
  for (const auto& frame : frames) EXPECT_EQ(frame, frames[0]);
  // Looking along +y from the default start: the same frame as positioned by hand.
  LoadShared(SharedMapsDir(), "rooms.bsp");
  EXPECT_EQ(Render({"rooms.bsp", 500, 240, 100, 0}, 0), frames[0]);
}
