// Renderer cases the fuzzers found. Maps the loader accepts may still hold
// values no map compiler writes (finite coordinates that overflow in view
// space); the renderer must draw them without touching memory outside its
// tables, and the same way every time. The sanitizer build is where these
// tests say the most.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "map/map_data.h"
#include "map/map_writer.h"
#include "shell/viewer.h"
#include "tests/support/test_support.h"
#include "view/projection.h"
#include "view/scan.h"

namespace {
ViewVertex AtRow(double row, double column) {
  ViewVertex v{};
  v.screenX = static_cast<int32_t>(column * 65536);
  v.screenY = static_cast<int32_t>(row * 65536);
  v.z = 100;
  return v;
}

struct EdgeCase {
  const char* name;
  double upperRow;  // the edge runs from here down to lowerRow
  double lowerRow;
  int32_t firstWritten;  // rows firstWritten .. endWritten - 1 get the edge
  int32_t endWritten;
};

void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

// A NaN vertex keeps whatever screen position its slot held, so an edge may
// start far below the last row: walking it used to point past the table.
const EdgeCase edgeCases[] = {
    {"WhollyBelowTheScreen", 215.0, 230.0, 0, 0},
    {"FarBelowTheScreen", 30000.0, 32000.0, 0, 0},
    {"WhollyAboveTheScreen", -50.0, -10.0, 0, 0},
    {"CrossingTheLastRow", 190.0, 215.0, 190, 200},
    {"CrossingTheFirstRow", -20.0, 5.0, 0, 5},
};

class EdgeOffTheScreen : public testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeOffTheScreen, WritesOnlyTheScreenRowsItCovers) {
  const EdgeCase& c = GetParam();
  constexpr int32_t Rows = 200;
  // Both columns of every row set to column 10 first.
  EdgeTable table;
  SizeEdgeTable(&table, Rows);
  std::fill(table.rising.begin(), table.rising.end(), 10 * 65536);
  std::fill(table.falling.begin(), table.falling.end(), 10 * 65536);
  // The edge both ways: rising and falling, each writing its rows with column 77.
  ViewVertex upper = AtRow(c.upperRow, 77), lower = AtRow(c.lowerRow, 77);
  ViewVertex* list[2] = {&upper, &lower};
  PolygonEdge edges[2];
  PolygonRows rows;
  ASSERT_EQ(SetUpPolygonEdges(2, list, Rows, edges, &rows), 2);
  SpanRow spans[Rows];
  ScanEdgesInRows(edges, 2, 0, Rows, 320, &table, spans);
  for (int32_t r = 0; r < Rows; ++r) {
    int32_t expected = (r >= c.firstWritten && r < c.endWritten ? 77 : 10) * 65536;
    EXPECT_EQ(table.rising[r], expected) << "row " << r;
    EXPECT_EQ(table.falling[r], expected) << "row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, EdgeOffTheScreen, testing::ValuesIn(edgeCases),
                         [](const testing::TestParamInfo<EdgeCase>& info) {
                           return std::string(info.param.name);
                         });

struct OddValueCase {
  const char* name;
  std::function<void(MapData&)> change;
  float position[3] = {128, 128, 128};
  uint16_t angles[3] = {0, 0, 0};
};

void PrintTo(const OddValueCase& c, std::ostream* out) { *out << c.name; }

// Finite values no map compiler writes: in view space they overflow to
// infinities, and the clipper makes not-a-number vertices of them.
constexpr float Largest = std::numeric_limits<float>::max();
const OddValueCase oddValueCases[] = {
    {"LargestVertex", [](MapData& map) { map.vertices[7].point[0] = Largest; }},
    {"LargestNegativeVertex", [](MapData& map) { map.vertices[3].point[2] = -Largest; }},
    {"HugePlaneNormal", [](MapData& map) { map.planes[1].normal[1] = 1e30f; }},
    {"HugeTextureAxis", [](MapData& map) { map.surfaceInfos[4].sAxis[0] = 3e38f; }},
    {"HugeTextureOffset", [](MapData& map) { map.surfaceInfos[2].tOffset = -Largest; }},
    // Clipped against the screen's sides, the floor's far corner gave a
    // vertex whose depth was not a number; it was drawn at the screen
    // position its pool slot had held before.
    {"FarCornerClipped", [](MapData& map) { map.vertices[4].point[1] = 1e37f; }, {49, 74, 38},
     {31959, 0, 27204}},
};

class OddValues : public testing::TestWithParam<OddValueCase> {};

// The loader takes these maps; every frame of a turning, moving flight
// inside the room is rendered, and the frames depend on the map and the
// camera alone: the same flight after another flight gives the same frames.
TEST_P(OddValues, MapLoadsAndEveryFrameDependsOnTheCameraAlone) {
  MapData map = RoomFixture();
  GetParam().change(map);
  std::vector<uint8_t> bytes = SerializeMap(map);
  std::string output;
  ASSERT_EQ(LoadBytesCapturing(bytes, &output), 0) << output;

  std::string dir = TemporaryFolder("odd");
  WriteColourFiles(dir);
  Flight flight;
  flight.map = dir + "/odd.bsp";
  WriteFileBytes(flight.map, bytes);
  flight.palette = dir + "/palette.lmp";
  flight.colourMap = dir + "/colormap.lmp";
  flight.frames = 24;
  flight.keyGroups = {"dvq", "", "", "w3", "", "", " ddd", "", "", "rrre"};
  for (int k = 0; k < 3; ++k) {
    flight.position[k] = GetParam().position[k];
    flight.angles[k] = GetParam().angles[k];
  }
  std::vector<std::vector<uint8_t>> frames = RunFlight(flight);
  EXPECT_EQ(frames.size(), 24u);
  // Faces still reach scan conversion; what they show depends on the odd
  // value and is not checked.
  EXPECT_GT(CurrentRenderer()->faces.counters.drawn, 0u);

  Flight other = flight;
  other.keyGroups = {"aarx", "", "1", "", "ee"};
  other.position[0] = 40;
  RunFlight(other);
  std::vector<std::vector<uint8_t>> again = RunFlight(flight);
  ASSERT_EQ(again.size(), frames.size());
  for (size_t k = 0; k < frames.size(); ++k) EXPECT_TRUE(again[k] == frames[k]) << "frame " << k;
}

INSTANTIATE_TEST_SUITE_P(Maps, OddValues, testing::ValuesIn(oddValueCases),
                         [](const testing::TestParamInfo<OddValueCase>& info) {
                           return std::string(info.param.name);
                         });
}  // namespace
