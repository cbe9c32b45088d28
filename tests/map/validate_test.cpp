// Each case breaks one invariant of the small room fixture; the loader must
// refuse the map with a line naming the record and what is wrong.
#include "map/validate.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <limits>

#include "map/map_writer.h"
#include "tests/support/test_support.h"

namespace {
constexpr float NotANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float Infinity = std::numeric_limits<float>::infinity();
constexpr float Largest = std::numeric_limits<float>::max();

// A field of the MipTexture head of the fixture's one texture (at offset 8).
void SetTextureField(MapData& map, int offset, uint32_t value) {
  std::memcpy(map.textureData.data() + 8 + offset, &value, 4);
}
void SetTextureCount(MapData& map, int32_t count) { std::memcpy(map.textureData.data(), &count, 4); }
void SetTextureOffset(MapData& map, int32_t offset) { std::memcpy(map.textureData.data() + 4, &offset, 4); }

struct Case {
  const char* name;
  std::function<void(MapData&)> change;
  const char* message;
};
}  // namespace

TEST(ValidateMapData, RefusesEveryBrokenInvariant) {
  const Case cases[] = {
      {"node plane", [](MapData& m) { m.nodes[2].planeIndex = 6; },
       "LoadBSPFile: node 2 refers to plane 6 of 6"},
      {"node child node", [](MapData& m) { m.nodes[0].children[0] = 6; },
       "LoadBSPFile: node 0 has child 6, outside the 6 nodes and 2 leaves"},
      {"node child leaf", [](MapData& m) { m.nodes[5].children[0] = -3; },
       "LoadBSPFile: node 5 has child -3, outside the 6 nodes and 2 leaves"},
      {"node faces", [](MapData& m) { m.nodes[5].faceCount = 2; },
       "LoadBSPFile: node 5 refers to faces 5..6 of 6"},
      {"leaf face list", [](MapData& m) { m.leaves[1].faceListEntryCount = 7; },
       "LoadBSPFile: leaf 1 refers to face list entries 0..6 of 6"},
      {"leaf visibility", [](MapData& m) { m.leaves[1].visibilityOffset = 1; },
       "LoadBSPFile: leaf 1 has its visibility row at 1, past the visibility data (1 bytes)"},
      {"face list entry", [](MapData& m) { m.faceList[3] = 6; },
       "LoadBSPFile: face list entry 3 refers to face 6 of 6"},
      {"face plane", [](MapData& m) { m.faces[1].planeIndex = -1; },
       "LoadBSPFile: face 1 refers to plane -1 of 6"},
      {"face surface info", [](MapData& m) { m.faces[4].surfaceInfoIndex = 6; },
       "LoadBSPFile: face 4 refers to surface info 6 of 6"},
      {"face edges", [](MapData& m) { m.faces[5].firstEdgeRef = 21; },
       "LoadBSPFile: face 5 refers to edge list entries 21..24 of 24"},
      {"face edge count", [](MapData& m) { m.faces[0].edgeRefCount = 33; },
       "LoadBSPFile: face 0 has 33 edges, more than 32"},
      {"edge reference", [](MapData& m) { m.edgeList[2] = 25; },
       "LoadBSPFile: edge list entry 2 (of face 0) refers to edge 25 of 25"},
      {"negative edge reference", [](MapData& m) { m.edgeList[2] = -25; },
       "refers to edge -25 of 25"},
      {"most negative edge reference", [](MapData& m) { m.edgeList[2] = INT_MIN; },
       "refers to edge -2147483648 of 25"},
      {"unused edge list entry", [](MapData& m) { m.edgeList.push_back(25); },
       "LoadBSPFile: edge list entry 24 refers to edge 25 of 25"},
      {"unused negative edge list entry", [](MapData& m) { m.edgeList.push_back(-25); },
       "LoadBSPFile: edge list entry 24 refers to edge -25 of 25"},
      {"unused edge list entry far out", [](MapData& m) { m.edgeList.push_back(INT_MAX); },
       "LoadBSPFile: edge list entry 24 refers to edge 2147483647 of 25"},
      {"unused most negative edge list entry", [](MapData& m) { m.edgeList.push_back(INT_MIN); },
       "LoadBSPFile: edge list entry 24 refers to edge -2147483648 of 25"},
      {"edge vertex", [](MapData& m) { m.edges[7].vertexIndex[1] = 8; },
       "LoadBSPFile: edge 7 refers to vertex 8 of 8"},
      {"unused edge vertex", [](MapData& m) { m.edges.push_back({{7, 8}}); },
       "LoadBSPFile: edge 25 refers to vertex 8 of 8"},
      {"texture index", [](MapData& m) { m.surfaceInfos[0].textureIndex = 1; },
       "LoadBSPFile: surface info 0 refers to texture 1 of 1"},
      {"no texture lump", [](MapData& m) { m.textureData.clear(); },
       "LoadBSPFile: surface info 0 refers to texture 0 of 0"},
      {"texture directory", [](MapData& m) { SetTextureCount(m, 1372); },
       "LoadBSPFile: the texture directory (1372 entries) runs past the texture lump (5488 bytes)"},
      {"texture offset", [](MapData& m) { SetTextureOffset(m, 5449); },
       "LoadBSPFile: texture 0 at offset 5449 lies outside the texture lump (5488 bytes)"},
      {"negative texture offset", [](MapData& m) { SetTextureOffset(m, -1); },
       "LoadBSPFile: texture 0 at offset -1 lies outside the texture lump (5488 bytes)"},
      {"texture head at the end", [](MapData& m) { SetTextureOffset(m, 5448); },
       "LoadBSPFile: texture 0 (281546952 x 281546952) does not fit the texture lump"},
      {"texture too narrow", [](MapData& m) { SetTextureField(m, 16, 7); },
       "LoadBSPFile: texture 0 is 7 x 64 texels; level 3 would be empty"},
      {"texture too low", [](MapData& m) { SetTextureField(m, 20, 7); },
       "LoadBSPFile: texture 0 is 64 x 7 texels; level 3 would be empty"},
      {"texture too large", [](MapData& m) { SetTextureField(m, 20, 5481); },
       "LoadBSPFile: texture 0 (64 x 5481) does not fit the texture lump"},
      {"texture as large as the lump", [](MapData& m) { SetTextureField(m, 20, 5480); },
       "LoadBSPFile: level 0 of texture 0 runs past the texture lump"},
      {"texture level", [](MapData& m) { SetTextureField(m, 24 + 12, 5417); },
       "LoadBSPFile: level 3 of texture 0 runs past the texture lump"},
      {"light offset", [](MapData& m) { m.faces[3].lightOffset = -2; },
       "LoadBSPFile: face 3 has light offset -2"},
      {"light samples", [](MapData& m) { m.lightData.resize(2093); },
       "LoadBSPFile: face 5 has 289 light samples at offset 1805, past the light data (2093 bytes)"},
      {"vertex not a number", [](MapData& m) { m.vertices[7].point[0] = NotANumber; },
       "LoadBSPFile: vertex 7 is not finite (nan, 256, 256)"},
      {"infinite vertex", [](MapData& m) { m.vertices[3].point[2] = Infinity; },
       "LoadBSPFile: vertex 3 is not finite (256, 256, inf)"},
      {"plane normal not a number", [](MapData& m) { m.planes[1].normal[1] = NotANumber; },
       "LoadBSPFile: plane 1 is not finite (normal -1, nan, 0, distance -256)"},
      {"infinite plane distance", [](MapData& m) { m.planes[5].distance = -Infinity; },
       "LoadBSPFile: plane 5 is not finite (normal 0, 0, -1, distance -inf)"},
      {"s axis not a number", [](MapData& m) { m.surfaceInfos[4].sAxis[2] = NotANumber; },
       "LoadBSPFile: surface info 4 has an s axis or offset that is not finite (1, 0, nan, 0)"},
      {"infinite s offset", [](MapData& m) { m.surfaceInfos[0].sOffset = Infinity; },
       "LoadBSPFile: surface info 0 has an s axis or offset that is not finite (0, 1, 0, inf)"},
      {"t axis not a number", [](MapData& m) { m.surfaceInfos[2].tAxis[0] = NotANumber; },
       "LoadBSPFile: surface info 2 has a t axis or offset that is not finite (nan, 0, -1, 0)"},
      {"infinite t offset", [](MapData& m) { m.surfaceInfos[2].tOffset = -Infinity; },
       "LoadBSPFile: surface info 2 has a t axis or offset that is not finite (0, 0, -1, -inf)"},
      {"model box not a number", [](MapData& m) { m.models[0].bounds[5] = NotANumber; },
       "LoadBSPFile: model 0 has a box that is not finite (0, 0, 0 to 0, 0, nan)"},
      {"infinite box of another model", [](MapData& m) {
         m.models.push_back(m.models[0]);
         m.models[1].bounds[0] = -Infinity;
       }, "LoadBSPFile: model 1 has a box that is not finite (-inf, 0, 0 to 0, 0, 0)"},
      {"no model", [](MapData& m) { m.models.clear(); }, "LoadBSPFile: the map has no models"},
      {"root", [](MapData& m) { m.models[0].rootNode = 6; },
       "LoadBSPFile: model 0 has root 6, outside the 6 nodes and 2 leaves"},
      {"most negative root", [](MapData& m) { m.models[0].rootNode = INT_MIN; },
       "LoadBSPFile: model 0 has root -2147483648"},
      {"cycle", [](MapData& m) { m.nodes[5].children[0] = 0; },
       "LoadBSPFile: node 0 is reached twice from the root; the nodes do not form a tree"},
      {"shared subtree", [](MapData& m) { m.nodes[3].children[1] = 4; },
       "LoadBSPFile: node 4 is reached twice from the root"},
  };
  for (const Case& c : cases) {
    MapData map = RoomFixture();
    c.change(map);
    std::string output;
    EXPECT_EQ(LoadBytesCapturing(SerializeMap(map), &output), 1) << c.name;
    EXPECT_NE(output.find(c.message), std::string::npos) << c.name << ": " << output;
    EXPECT_EQ(output.find("************ ERROR ************\n"), 0u) << c.name;
  }
}

TEST(ValidateMapData, AcceptsWhatAValidMapMayHold) {
  const Case cases[] = {
      {"face without light", [](MapData& m) { m.faces[2].lightOffset = -1; }, ""},
      {"unused edge list entries at the bounds", [](MapData& m) { m.edgeList.insert(m.edgeList.end(), {24, -24, 0}); }, ""},
      {"unused edge at the bound", [](MapData& m) { m.edges.push_back({{7, 0}}); }, ""},
      {"the largest finite values", [](MapData& m) {
         m.vertices[6].point[1] = -Largest;
         m.planes[2].distance = Largest;
         m.surfaceInfos[3].sAxis[0] = Largest;
         m.surfaceInfos[3].tOffset = -Largest;
         m.models[0].bounds[3] = Largest;
         m.models[0].bounds[6] = NotANumber;  // the origin after the box is not read
       }, ""},
      {"texture directory up to the lump's end", [](MapData& m) { SetTextureCount(m, 1371); }, ""},
      {"smallest texture", [](MapData& m) {
         SetTextureField(m, 16, 8);
         SetTextureField(m, 20, 8);
       }, ""},
      {"light samples up to the end", [](MapData& m) { m.lightData.resize(2094); }, ""},
      {"face without edges", [](MapData& m) { m.faces[2].edgeRefCount = 0; m.faces[2].firstEdgeRef = 9999; }, ""},
      {"leaf without row", [](MapData& m) { m.leaves[1].visibilityOffset = -1; }, ""},
      {"leaf 0 row unused", [](MapData& m) { m.leaves[0].visibilityOffset = 5000; }, ""},
      {"root is a leaf", [](MapData& m) { m.models[0].rootNode = -2; }, ""},
      {"face with 32 edges", [](MapData& m) {
         MapFace& f = m.faces[0];
         f.firstEdgeRef = static_cast<int32_t>(m.edgeList.size());
         f.edgeRefCount = 32;
         for (int i = 0; i < 32; ++i) m.edgeList.push_back(1 + (i % 4));
       }, ""},
      {"unused texture offset -1", [](MapData& m) {
         // A second directory entry nothing refers to.
         int32_t count = 2, missing = -1;
         std::memcpy(m.textureData.data(), &count, 4);
         m.textureData.insert(m.textureData.begin() + 8, 4, 0);
         std::memcpy(m.textureData.data() + 8, &missing, 4);
         int32_t first = 12;
         std::memcpy(m.textureData.data() + 4, &first, 4);
       }, ""},
  };
  for (const Case& c : cases) {
    MapData map = RoomFixture();
    c.change(map);
    std::string output;
    EXPECT_EQ(LoadBytesCapturing(SerializeMap(map), &output), 0) << c.name << ": " << output;
  }
}

// The brush models' records and the sky textures are read by the renderer
// too; what it would trip over is refused, what it can draw soundly is not.
TEST(ValidateMapData, RefusesBrushModelsAndSkyTexturesTheRendererCannotUse) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"model box", [nan](MapData& m) { m.models[1].bounds[4] = nan; },
       "LoadBSPFile: model 1 has a box that is not finite (0, 0, 0 to 1, nan, 256)"},
      {"model origin", [](MapData& m) { m.models[1].bounds[7] = std::numeric_limits<float>::infinity(); },
       "LoadBSPFile: model 1 has a box or origin that is not a finite number"},
      {"model root", [](MapData& m) { m.models[1].rootNode = 7; },
       "LoadBSPFile: model 1 has root 7, outside the 7 nodes and 2 leaves"},
      {"model faces", [](MapData& m) { m.models[1].extra[1] = 4; m.models[1].extra[2] = 3; },
       "LoadBSPFile: model 1 refers to faces 4..6 of 6"},
      {"model face count", [](MapData& m) { m.models[1].extra[2] = -1; },
       "LoadBSPFile: model 1 refers to faces 0..-2 of 6"},
      {"model shares the world's tree", [](MapData& m) { m.models[1].rootNode = 3; },
       "LoadBSPFile: node 3 belongs to the trees of model 0 and model 1; models share no nodes"},
      {"models share a node", [](MapData& m) { m.models.push_back(m.models[1]); },
       "LoadBSPFile: node 6 belongs to the trees of model 1 and model 2"},
      {"model cycle", [](MapData& m) { m.nodes[6].children[1] = 6; },
       "LoadBSPFile: node 6 is reached twice from the root of model 1; the nodes do not form a tree"},
      {"sky of the wrong size", [](MapData& m) { std::memcpy(m.textureData.data() + 8, "sky", 3); },
       "LoadBSPFile: texture 0 is a sky texture of 64 x 64 texels; a sky texture is 256 x 128"},
      {"empty sky", [](MapData& m) {
         std::memcpy(m.textureData.data() + 8, "SKY4", 4);
         SetTextureField(m, 16, 0);
         SetTextureField(m, 20, 0);
       }, "LoadBSPFile: texture 0 is a sky texture of 0 x 0 texels; a sky texture is 256 x 128"},
  };
  for (const Case& c : cases) {
    MapData map = RoomWithBrushModel();
    c.change(map);
    std::string output;
    EXPECT_EQ(LoadBytesCapturing(SerializeMap(map), &output), 1) << c.name;
    EXPECT_NE(output.find(c.message), std::string::npos) << c.name << ": " << output;
  }
}

TEST(ValidateMapData, AcceptsWhatBrushModelsAndSpecialSurfacesMayHold) {
  const Case cases[] = {
      {"a brush model", [](MapData&) {}, ""},
      {"a model whose root is a leaf", [](MapData& m) { m.models[1].rootNode = -1; }, ""},
      {"a model of no faces", [](MapData& m) { m.models[1].extra[1] = 6; m.models[1].extra[2] = 0; }, ""},
      // Only bit 0 of the flags has a meaning, and the texture's name decides.
      {"every flag bit", [](MapData& m) { for (SurfaceInfo& i : m.surfaceInfos) i.flags = -1; }, ""},
      // Entities are not checked: a key naming no model shows nothing.
      {"an entity naming model 99", [](MapData& m) {
         const char text[] = "{\n\"classname\" \"func_door\"\n\"model\" \"*99\"\n}\n";
         m.lump0Bytes.assign(text, text + sizeof text);
       }, ""},
      {"a sky of 256 x 128", [](MapData& m) { m.textureData = SingleTextureLump("sky1", 256, 128); }, ""},
      // A sky texture no face uses is not read.
      {"an unused small sky", [](MapData& m) {
         std::vector<uint8_t> second = SingleTextureLump("sky", 8, 8);
         int32_t count = 2, offset = static_cast<int32_t>(m.textureData.size()) + 4;
         std::memcpy(m.textureData.data(), &count, 4);
         m.textureData.insert(m.textureData.begin() + 8, 4, 0);
         int32_t first = 12;
         std::memcpy(m.textureData.data() + 4, &first, 4);
         std::memcpy(m.textureData.data() + 8, &offset, 4);
         m.textureData.insert(m.textureData.end(), second.begin() + 8, second.end());
       }, ""},
  };
  for (const Case& c : cases) {
    MapData map = RoomWithBrushModel();
    c.change(map);
    std::string output;
    EXPECT_EQ(LoadBytesCapturing(SerializeMap(map), &output), 0) << c.name << ": " << output;
  }
}

TEST(ValidateMapData, RefusesTreesDeeperThanTheLimit) {
  MapData map = RoomFixture();
  // A chain of nodes, each with the solid leaf behind it.
  map.nodes.resize(MaxTreeDepth + 1, map.nodes[0]);
  for (int i = 0; i <= MaxTreeDepth; ++i) {
    map.nodes[i].children[0] = static_cast<int16_t>(i < MaxTreeDepth ? i + 1 : -2);
    map.nodes[i].children[1] = -1;
    map.nodes[i].faceCount = 0;
  }
  std::string output;
  EXPECT_EQ(LoadBytesCapturing(SerializeMap(map), &output), 1);
  EXPECT_NE(output.find("LoadBSPFile: the node tree is deeper than 4096 levels"), std::string::npos)
      << output;
  map.nodes.resize(MaxTreeDepth);
  map.nodes.back().children[0] = -2;
  EXPECT_EQ(LoadBytesCapturing(SerializeMap(map), &output), 0) << output;
}
