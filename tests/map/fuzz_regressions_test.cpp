// Maps the fuzzers found that the loader let through or mishandled. Each is
// the room fixture with one field changed; each must now be refused with a
// one-line report and status 1, and the sanitizer build must stay quiet.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "map/map_data.h"
#include "map/map_writer.h"
#include "tests/support/test_support.h"

namespace {
struct RefusedCase {
  const char* name;
  std::function<void(MapData&)> change;
  const char* report;  // the line after the banner
};

const RefusedCase refusedCases[] = {
    // Texture coordinates near 2^31: the extents wrap to a 128 x 256 texel
    // surface (9 x 17 samples) whose light the check used to skip, and the
    // surface builder read past the light data.
    {"LightExtentsWrapFarFromOrigin",
     [](MapData& map) {
       map.surfaceInfos[0].sOffset = 2147483520.0f;
       map.faces[0].lightOffset = static_cast<int32_t>(map.lightData.size()) - 1;
     },
     "LoadBSPFile: face 0 has 153 light samples at offset 2165, past the light data (2166 bytes)"},
    // The last entry of the run in the report overflowed a 32-bit sum.
    {"EdgeRunStartsNearInt32Max",
     [](MapData& map) { map.faces[0].firstEdgeRef = INT32_MAX; },
     "LoadBSPFile: face 0 refers to edge list entries 2147483647..2147483650 of 24"},
    // An edge list entry no face uses: the checks passed it, and the frame's
    // set-up, which turns every entry into a vertex, read far outside the
    // edges (and negated the most negative one).
    {"EdgeListEntryNoFaceUses", [](MapData& map) { map.edgeList.push_back(0x7fffffff); },
     "LoadBSPFile: edge list entry 24 refers to edge 2147483647 of 25"},
    {"MostNegativeEdgeListEntryNoFaceUses", [](MapData& map) { map.edgeList.push_back(INT32_MIN); },
     "LoadBSPFile: edge list entry 24 refers to edge -2147483648 of 25"},
    // Infinite coordinates: frames differed from one frame to the next with
    // the camera still, and between the program and the page.
    {"InfiniteVertexCoordinates",
     [](MapData& map) {
       map.vertices[5].point[0] = std::numeric_limits<float>::infinity();
       map.vertices[5].point[1] = std::numeric_limits<float>::infinity();
     },
     "LoadBSPFile: vertex 5 is not finite (inf, inf, 256)"},
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class FuzzRegression : public testing::TestWithParam<RefusedCase> {};

TEST_P(FuzzRegression, IsRefusedWithOneLine) {
  MapData map = RoomFixture();
  GetParam().change(map);
  std::string output;
  EXPECT_EQ(LoadBytesCapturing(SerializeMap(map), &output), 1);
  EXPECT_EQ(output, std::string("************ ERROR ************\n") + GetParam().report + "\n");
}

INSTANTIATE_TEST_SUITE_P(Maps, FuzzRegression, testing::ValuesIn(refusedCases),
                         [](const testing::TestParamInfo<RefusedCase>& info) {
                           return std::string(info.param.name);
                         });

// The same two faults in a shared map, as they were first found there.
TEST(FuzzRegression, SharedMapWithAnUnusedEdgeListEntryOrInfiniteCoordinatesIsRefused) {
  std::string path;
  SHARED_MAP_OR_SKIP("tiny.bsp", path);
  std::string output;
  ASSERT_EQ(LoadBytesCapturing(ReadFileBytes(path), &output), 0) << output;
  const MapData tiny = Map();
  MapData extraEntry = tiny;
  extraEntry.edgeList.push_back(0x7fffffff);
  EXPECT_EQ(LoadBytesCapturing(SerializeMap(extraEntry), &output), 1);
  EXPECT_EQ(output, "************ ERROR ************\nLoadBSPFile: edge list entry " +
                        std::to_string(tiny.edgeListLength) + " refers to edge 2147483647 of " +
                        std::to_string(tiny.edgeCount) + "\n");
  MapData infinite = tiny;
  infinite.vertices[2].point[0] = infinite.vertices[2].point[2] = std::numeric_limits<float>::infinity();
  EXPECT_EQ(LoadBytesCapturing(SerializeMap(infinite), &output), 1);
  EXPECT_NE(output.find("LoadBSPFile: vertex 2 is not finite (inf, "), std::string::npos) << output;
}

// The same far-off texture coordinates with enough light are a valid map.
TEST(FuzzRegression, WrappedExtentsWithEnoughLightLoad) {
  MapData map = RoomFixture();
  map.surfaceInfos[0].sOffset = 2147483520.0f;
  std::string output;
  EXPECT_EQ(LoadBytesCapturing(SerializeMap(map), &output), 0) << output;
  EXPECT_EQ(output, "");
}
}  // namespace
