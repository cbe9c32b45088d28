/*
 * Makes the maps the mapinfo tests read and runs the program on them. RoomWithEntities swaps the
 * entity text of the shared room fixture, AddPlatform can then append one face to such a map, and
 * FeatureRoom has the map builder compile a layout instead. The maps are returned or changed in
 * memory; a test writes them to a file before it starts the program.
 */
#include "tests/tools/mapinfo_test_support.h"

#include <cstdio>

#include "tests/support/test_support.h"
#include "tests/tools/mkmap_test_support.h"

const char* const DressedEntities =
    "{\n\"classname\" \"worldspawn\"\n\"message\" \"the test room\"\n}\n"
    "{\n\"classname\" \"info_player_start\"\n\"origin\" \"64 192 32\"\n\"angle\" \"45\"\n}\n"
    "{\n\"classname\" \"light\"\n\"origin\" \"32 40 200\"\n\"light\" \"300\"\n}\n"
    "{\n\"classname\" \"light\"\n\"origin\" \"200 100 128\"\n}\n"
    "{\n\"note\" \"no class\"\n}\n";

MapInfoRun RunMapInfoSplit(const std::string& arguments) {
  return RunSplit(BuiltProgram("tools/mapinfo/vantry-mapinfo") + " " + arguments);
}

MapData RoomWithEntities(const std::string& entityText) {
  MapData map = RoomFixture();
  map.lump0Bytes.assign(entityText.begin(), entityText.end());
  map.lump0Bytes.push_back(0);
  return map;
}

void AddPlatform(MapData* map) {
  MapPlane plane{};
  plane.normal[2] = 1;
  plane.distance = 128;
  plane.type = 2;
  map->planes.push_back(plane);
  uint16_t first = static_cast<uint16_t>(map->vertices.size());
  const float corners[4][2] = {{64, 160}, {64, 224}, {128, 224}, {128, 160}};
  for (const auto& c : corners) map->vertices.push_back({{c[0], c[1], 128}});
  MapFace face{};
  // The plane was pushed above, so the last index is its own; firstEdgeRef is the opposite, taken
  // before the loop adds the edges.
  face.planeIndex = static_cast<int16_t>(map->planes.size() - 1);
  face.firstEdgeRef = static_cast<int32_t>(map->edgeList.size());
  face.edgeRefCount = 4;
  face.surfaceInfoIndex = 4;  // the floor's
  face.lightOffset = -1;
  for (uint16_t k = 0; k < 4; ++k) {
    map->edgeList.push_back(static_cast<int32_t>(map->edges.size()));
    // Each edge runs to the next corner and % 4 closes the ring: for k = 3 it leads back to corner
    // 0.
    map->edges.push_back({{static_cast<uint16_t>(first + k), static_cast<uint16_t>(first + (k + 1) % 4)}});
  }
  map->faces.push_back(face);
}

MapData FeatureRoom() {
  return BuildLayoutText(
      "box 0 0 0 256 256 128\n"
      "box 64 64 128 192 192 192 ceiling=sky wall=sky\n"
      "box 0 0 -64 128 128 0\n"
      "liquid 0 0 -64 128 128 -16 water\n"
      "box 128 128 -32 224 224 0\n"
      "liquid 128 128 -32 224 224 -8 lava\n"
      "box 256 96 32 280 160 96 wall=+0panel\n"
      "door 96 200 0 160 216 96 texture=planks\n"
      "wall 8 200 0 24 240 64\n"
      "trigger 200 8 0 248 56 64\n"
      "light 128 128 100 300\n"
      "start 200 100 64\n");
}
