// vantry-fuzz-seeds DIR: writes small seed maps for the fuzz targets into DIR:
// the room fixture of the tests and variants of it that take other paths of
// the loader and the renderer (no visibility, no light, a leaf as the root,
// scaled and rotated textures, odd texture sizes, long face outlines, another
// version number, finite coordinates so large that they overflow in view
// space, a brush model, every flag bit set), a map made by the map builder
// with a sky, liquids, a texture sequence and brush models, plus a few that
// the loader refuses (among them the faults the fuzzers are meant to find
// again: an edge list entry no face uses that lies outside the edges, and
// coordinates that are not finite).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/output_file.h"
#include "map/map_data.h"
#include "map/map_writer.h"
#include "tests/support/room_fixture.h"
#include "tools/mkmap/build_map.h"

namespace {
const char* const Program = "vantry-fuzz-seeds";

// Texture axes scaled by `scale` on every face, with one light grid shared
// by all faces that is large enough for the wider extents.
MapData ScaledRoom(float scale, bool rotate) {
  MapData map = RoomFixture();
  for (SurfaceInfo& info : map.surfaceInfos) {
    float s[3], t[3];
    for (int k = 0; k < 3; ++k) {
      s[k] = info.sAxis[k] * scale;
      t[k] = info.tAxis[k] * scale;
    }
    if (rotate) {
      // 45 degrees in the face's plane: s' = s + t, t' = t - s (scaled by sqrt 2).
      for (int k = 0; k < 3; ++k) {
        float a = s[k], b = t[k];
        s[k] = a + b;
        t[k] = b - a;
      }
    }
    std::memcpy(info.sAxis, s, sizeof s);
    std::memcpy(info.tAxis, t, sizeof t);
    info.sOffset = 8.5f;
    info.tOffset = -3.25f;
  }
  int32_t grid = static_cast<int32_t>(256 * scale * (rotate ? 2 : 1)) / 16 + 3;
  map.lightData.assign(static_cast<size_t>(grid) * grid, 0);
  for (size_t i = 0; i < map.lightData.size(); ++i) map.lightData[i] = static_cast<uint8_t>(i * 5);
  for (MapFace& face : map.faces) face.lightOffset = 0;
  return map;
}

// A small map from the map builder with every kind of surface and model it
// makes: a sky, water and lava, an animated panel, a door, a wall and a
// trigger.
MapData FeatureMap() {
  const char* const text =
      "box 0 0 0 512 384 256\n"
      "box 128 128 256 384 256 320 ceiling=sky wall=sky\n"
      "box 32 32 -96 224 224 0\n"
      "liquid 32 32 -96 224 224 -16 water\n"
      "box 288 32 -32 480 160 0 floor=stone\n"
      "liquid 288 32 -32 480 160 -8 lava\n"
      "box 512 160 64 544 224 128 wall=+0panel\n"
      "wall 16 288 0 48 352 128 texture=stone\n"
      "box 192 384 0 320 448 192\n"
      "door 192 408 0 320 424 192 texture=planks\n"
      "trigger 192 384 0 320 408 192\n"
      "box 96 448 0 416 704 256\n"
      "light 256 192 200 400\n"
      "light 256 576 200 300\n"
      "start 256 96 64\n";
  Layout layout;
  std::string error;
  MapData map;
  BuildStats stats;
  if (!ParseLayout(text, "features.layout", &layout, &error) || !BuildMap(layout, BuildOptions{}, &map, &stats, &error)) {
    std::fprintf(stderr, "vantry-fuzz-seeds: the feature map cannot be built: %s\n", error.c_str());
    std::exit(1);
  }
  return map;
}

struct Seed {
  std::string name;
  std::vector<uint8_t> bytes;
};

std::vector<Seed> MakeSeeds() {
  std::vector<Seed> seeds;
  auto add = [&](const std::string& name, const MapData& map, int32_t version = MapVersion) {
    seeds.push_back({name, SerializeMap(map, version)});
  };
  add("room", RoomFixture());
  {
    MapData map = RoomFixture();
    map.leaves[1].visibilityOffset = -1;
    add("no-visibility", map);
  }
  {
    MapData map = RoomFixture();
    for (MapFace& face : map.faces) face.lightOffset = -1;
    map.lightData.clear();
    add("unlit", map);
  }
  {
    MapData map = RoomFixture();
    map.models[0].rootNode = -2;  // leaf 1: no nodes to walk
    add("leaf-root", map);
  }
  add("scaled-half", ScaledRoom(0.5f, false));
  add("scaled-4", ScaledRoom(4, false));
  add("rotated", ScaledRoom(1, true));
  {
    // Extents beyond 256 texels at every level: drawn from the texture itself,
    // so no light is read.
    MapData map = ScaledRoom(16, false);
    for (MapFace& face : map.faces) face.lightOffset = -1;
    map.lightData.clear();
    add("too-wide-for-surfaces", map);
  }
  {
    MapData map = RoomFixture();
    map.textureData = SingleTextureLump("odd", 48, 40);
    add("texture-48x40", map);
  }
  {
    MapData map = RoomFixture();
    map.textureData = SingleTextureLump("odd", 8, 8);
    add("texture-8x8", map);
  }
  {
    // Each wall's four edges walked eight times: 32 references.
    MapData map = RoomFixture();
    std::vector<int32_t> list;
    for (MapFace& face : map.faces) {
      int32_t first = static_cast<int32_t>(list.size());
      for (int round = 0; round < 8; ++round) {
        for (int k = 0; k < 4; ++k) list.push_back(map.edgeList[face.firstEdgeRef + k]);
      }
      face.firstEdgeRef = first;
      face.edgeRefCount = 32;
    }
    map.edgeList = list;
    add("long-outlines", map);
  }
  {
    // The same walls listed backwards: edges referenced by negative numbers.
    MapData map = RoomFixture();
    for (MapFace& face : map.faces) {
      for (int k = 0; k < 4; ++k) {
        int32_t& ref = map.edgeList[face.firstEdgeRef + k];
        MapEdge& edge = map.edges[ref];
        std::swap(edge.vertexIndex[0], edge.vertexIndex[1]);
        ref = -ref;
      }
    }
    add("backward-edges", map);
  }
  add("version-30", RoomFixture(), 30);
  {
    // Values no map compiler writes but the loader accepts: coordinates that
    // overflow in view space lead the renderer along paths no ordinary map
    // takes (the clipper makes vertices whose depth is not a number).
    const float largest = std::numeric_limits<float>::max();
    MapData map = RoomFixture();
    map.vertices[7].point[0] = largest;
    add("largest-vertex", map);
    map = RoomFixture();
    map.vertices[4].point[1] = 1e37f;
    add("far-corner", map);
    map = RoomFixture();
    map.planes[1].normal[1] = 1e30f;
    add("huge-plane-normal", map);
    map = RoomFixture();
    map.surfaceInfos[4].sAxis[0] = -largest;
    add("huge-texture-axis", map);
  }
  {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    MapData map = RoomFixture();
    map.vertices[5].point[0] = map.vertices[5].point[1] = inf;
    add("refused-infinite-vertex", map);
    map = RoomFixture();
    map.surfaceInfos[4].sAxis[0] = nan;
    add("refused-nan-texture-axis", map);
    map = RoomFixture();
    map.edgeList.push_back(0x7fffffff);
    add("refused-unused-edge-list-entry", map);
  }
  {
    MapData map = RoomFixture();
    map.faces[2].edgeRefCount = 33;
    add("refused-33-edges", map);
  }
  {
    MapData map = RoomFixture();
    map.nodes[3].children[0] = 1;  // a cycle back up the tree
    add("refused-cycle", map);
  }
  {
    std::vector<uint8_t> bytes = RoomFixtureBytes();
    bytes.resize(bytes.size() / 2);
    seeds.push_back({"refused-truncated", bytes});
  }
  add("brush-model", RoomWithBrushModel());
  {
    MapData map = RoomWithBrushModel();
    const char entities[] = "{\n\"classname\" \"func_door\"\n\"model\" \"*99\"\n}\n";
    map.lump0Bytes.assign(entities, entities + sizeof entities);
    add("model-99", map);
    map = RoomWithBrushModel();
    map.models[1].extra[2] = 7;
    add("refused-model-faces", map);
  }
  {
    MapData map = RoomFixture();
    for (SurfaceInfo& info : map.surfaceInfos) info.flags = -1;
    add("all-flags", map);
    map = RoomFixture();
    std::memcpy(map.textureData.data() + 8, "sky", 3);  // a sky texture of 64 x 64
    add("refused-sky-size", map);
  }
  add("features", FeatureMap());
  return seeds;
}
}  // namespace

int main(int argc, char** argv) {
  CommandLine line{Program, "<dir>",
                   "Writes seed maps for the fuzz targets (fixture-*.bsp) into <dir>, creating it\n"
                   "if needed.\n",
                   {},
                   ""};
  std::vector<std::string> operands;
  int status = ParseCommandLine(line, argc, argv, &operands);
  if (status >= 0) return status;
  if (operands.size() != 1) return UsageError(Program, "give exactly one output folder (see --help)");
  OutputSet outputs;
  std::string error;
  if (!outputs.MakeFolder(operands[0], &error)) return Refused(Program, "cannot create " + operands[0] + ": " + error);
  for (const Seed& seed : MakeSeeds()) {
    std::string path = (std::filesystem::path(operands[0]) / ("fixture-" + seed.name + ".bsp")).string();
    OutputFile* file = outputs.Open(path, &error);
    if (file == nullptr) return Refused(Program, error);
    std::fwrite(seed.bytes.data(), 1, seed.bytes.size(), file->Stream());
    if (!file->Finish(&error)) return Refused(Program, error);
  }
  if (!outputs.Place(&error)) return Refused(Program, error);
  return 0;
}
