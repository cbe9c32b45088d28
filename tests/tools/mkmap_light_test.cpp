// Light samples: brighter near a light, falling to the ambient level where no
// light reaches, dark behind a pillar.
#include <gtest/gtest.h>

#include "tests/tools/mkmap_test_support.h"
#include "tools/mkmap/light_samples.h"

namespace {
// A hall 480 x 240 with a light near its -x wall, and a closed room far away
// that no light reaches.
const char* const hallAndCellar =
    "ambient 24\n"
    "box 0 0 0 480 240 128\n"
    "light 60 120 64 300\n"
    "box 1920 0 0 2120 200 128\n";

// A light south of a solid pillar (x, y 208..272) in a 480 x 480 room.
const char* const pillarRoom =
    "ambient 10\n"
    "box 0 0 0 480 208 128\n"
    "box 0 272 0 480 480 128\n"
    "box 0 208 0 208 272 128\n"
    "box 272 208 0 480 272 128\n"
    "light 240 60 100 800\n";

int Sample(int axis, float position, int side, float x, float y, float z) {
  const float point[3] = {x, y, z};
  int32_t face = FindFaceAt(axis, position, side, point);
  EXPECT_GE(face, 0) << "no face at " << x << " " << y << " " << z;
  return face >= 0 ? SampleAt(face, point) : -1;
}
}  // namespace

TEST(MkMapLight, FaceFacingALightIsBrighterNearIt) {
  MapData built = BuildLayoutText(hallAndCellar);
  std::string report;
  ASSERT_EQ(LoadBuiltMap(built, &report), 0) << report;
  // The -x wall, 60 units from the light: (300 - 60) at normal incidence.
  int nearest = Sample(0, 0, 0, 0, 112, 64);
  EXPECT_GE(nearest, 225);
  EXPECT_LE(nearest, 240);
  int wallCorner = Sample(0, 0, 0, 0, 0, 0);
  EXPECT_LT(wallCorner, nearest - 80);
  // Along the floor the samples fall with the distance from the light.
  int previous = 256;
  for (float x = 64; x <= 256; x += 32) {
    int level = Sample(2, 0, 0, x, 128, 0);
    EXPECT_LT(level, previous) << "floor at x " << x;
    previous = level;
  }
  // The far wall is out of the light's reach.
  EXPECT_EQ(Sample(0, 480, 1, 480, 112, 64), 24);
}

TEST(MkMapLight, RoomWithoutALightShowsTheAmbientLevel) {
  MapData built = BuildLayoutText(hallAndCellar);
  std::string report;
  ASSERT_EQ(LoadBuiltMap(built, &report), 0) << report;
  const MapData& map = Map();
  int faces = 0;
  for (int32_t f = 0; f < map.faceCount; ++f) {
    const MapFace& face = map.faces[f];
    const float* p = map.vertices[EdgeRefVertex(map, map.edgeList[face.firstEdgeRef])].point;
    if (p[0] < 1900) continue;
    ++faces;
    const float centre[3] = {2020, 100, 64};
    float point[3] = {centre[0], centre[1], centre[2]};
    point[map.planes[face.planeIndex].type] = map.planes[face.planeIndex].distance;
    EXPECT_EQ(SampleAt(f, point), 24) << "face " << f;
    EXPECT_EQ(map.lightData[face.lightOffset], 24) << "face " << f;
  }
  EXPECT_EQ(faces, 6);
}

TEST(MkMapLight, PillarCastsAShadow) {
  MapData built = BuildLayoutText(pillarRoom);
  std::string report;
  ASSERT_EQ(LoadBuiltMap(built, &report), 0) << report;
  // Straight behind the pillar the floor gets nothing; at the same distance
  // from the light beside the shadow it is well lit.
  int shadowed = Sample(2, 0, 0, 240, 400, 0);
  int lit = Sample(2, 0, 0, 240 + 200, 60 + 280, 0);
  EXPECT_EQ(shadowed, 10);
  EXPECT_GT(lit, 100);
  // The pillar's own south face is lit, its north face is not.
  EXPECT_GT(Sample(1, 208, 1, 240, 208, 64), 200);
  EXPECT_EQ(Sample(1, 272, 0, 240, 272, 64), 10);
}

TEST(MkMapLight, NoLightGivesEvenSamples) {
  BuildOptions options;
  options.light = false;
  MapData built = BuildLayoutText(pillarRoom, options);
  std::string report;
  ASSERT_EQ(LoadBuiltMap(built, &report), 0) << report;
  const MapData& map = Map();
  for (int32_t f = 0; f < map.faceCount; ++f) {
    EXPECT_EQ(map.lightData[map.faces[f].lightOffset], FlatLightLevel) << "face " << f;
  }
}
