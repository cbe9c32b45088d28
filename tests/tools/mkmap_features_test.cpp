// What the builder makes of sky, liquids, animated sets and brush models: the
// records the renderer will read, and a world the models leave untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "map/brush_models.h"
#include "map/entities.h"
#include "map/texture_kinds.h"
#include "tests/support/test_support.h"
#include "tests/tools/mkmap_test_support.h"
#include "visibility/leaf_visibility.h"

namespace {
std::string FeatureLayout() {
  std::vector<uint8_t> bytes = ReadFileBytes(std::string(VANTRY_SOURCE_DIR) + "/tests/data/maps/features.layout");
  return std::string(bytes.begin(), bytes.end());
}

// The layout without its door, wall and trigger lines.
std::string WithoutModels(const std::string& text) {
  std::string kept;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
    if (line.rfind("door ", 0) != 0 && line.rfind("wall ", 0) != 0 && line.rfind("trigger ", 0) != 0) kept += line;
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return kept;
}

int32_t LeafContentsAt(float x, float y, float z) {
  const float p[3] = {x, y, z};
  return Map().leaves[FindViewLeaf(Map(), p)].contents;
}

// The leaf a point reaches from the root of model m.
int32_t ModelLeafAt(int32_t m, const float p[3]) {
  const MapData& map = Map();
  int32_t n = map.models[m].rootNode;
  while (n >= 0) n = map.nodes[n].children[PointPlaneSide(p, map.planes[map.nodes[n].planeIndex])];
  return ~n;
}

std::string TextureName(int32_t face) {
  const MapData& map = Map();
  return TextureNameAt(map, map.surfaceInfos[map.faces[face].surfaceInfoIndex].textureIndex).value_or("");
}
}  // namespace

TEST(MkMapFeatures, SkyAndLiquidFacesHaveNoLightAndTheirFlag) {
  MapData built = BuildLayoutText(FeatureLayout());
  std::string report;
  ASSERT_EQ(LoadBuiltMap(built, &report), 0) << report;
  const MapData& map = Map();
  int special = 0;
  for (int32_t f = 0; f < map.faceCount; ++f) {
    TextureKind kind = FaceTextureKind(map, f);
    bool unlit = kind != TextureKind::Ordinary;
    special += unlit ? 1 : 0;
    EXPECT_EQ(map.faces[f].lightOffset == -1, unlit) << "face " << f << " " << TextureName(f);
    EXPECT_EQ(map.surfaceInfos[map.faces[f].surfaceInfoIndex].flags, unlit ? SurfaceWithoutLight : 0) << f;
  }
  EXPECT_EQ(special, 12 + 16);  // the shaft's sky, both sides of three liquids
  // Liquid leaves have their contents; the air above a pool does not.
  EXPECT_EQ(LeafContentsAt(192, 192, -64), ContentsWater);
  EXPECT_EQ(LeafContentsAt(192, 192, -8), ContentsEmpty);
  EXPECT_EQ(LeafContentsAt(576, 128, -32), ContentsLava);
  EXPECT_EQ(LeafContentsAt(576, 288, -16), ContentsSlime);
  // The water's surface is seen from above and from below, each side listed
  // by the leaf it is seen from.
  const float onSurface[3] = {192, 192, -16};
  int32_t top = FindFaceAt(2, -16, 0, onSurface), bottom = FindFaceAt(2, -16, 1, onSurface);
  ASSERT_GE(top, 0);
  ASSERT_GE(bottom, 0);
  EXPECT_EQ(TextureName(top), "*water");
  EXPECT_EQ(TextureName(bottom), "*water");
  auto listedBy = [&](int32_t face) {
    for (int32_t l = 0; l < map.leafCount; ++l) {
      const MapLeaf& leaf = map.leaves[l];
      for (int32_t i = 0; i < leaf.faceListEntryCount; ++i) {
        if (map.faceList[leaf.firstFaceListEntry + i] == face) return leaf.contents;
      }
    }
    return 0;
  };
  EXPECT_EQ(listedBy(top), ContentsEmpty);
  EXPECT_EQ(listedBy(bottom), ContentsWater);
}

TEST(MkMapFeatures, SkyTextureHasTwoLayersAndSequencesAllTheirFrames) {
  MapData built = BuildLayoutText(FeatureLayout());
  std::string report;
  ASSERT_EQ(LoadBuiltMap(built, &report), 0) << report;
  const MapData& map = Map();
  int32_t sky = -1;
  for (int32_t t = 0; t < TextureCount(map); ++t) sky = TextureNameAt(map, t) == "sky" ? t : sky;
  ASSERT_GE(sky, 0);
  MipTextureHead head = ReadMipTextureHead(map, sky);
  ASSERT_EQ(head.width, SkyTextureWidth);
  ASSERT_EQ(head.height, SkyTextureHeight);
  // Every level: clear sky (index 0) only in the near layer, the left half,
  // which also has clouds; none in the far layer.
  for (int level = 0; level < 4; ++level) {
    uint32_t w = head.width >> level, h = head.height >> level;
    const uint8_t* texels = map.textureData.data() + TextureOffset(map, sky) + head.levelOffsets[level];
    int nearClear = 0, nearCloud = 0, farClear = 0;
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        bool clear = texels[y * w + x] == 0;
        if (x < w / 2) {
          (clear ? nearClear : nearCloud) += 1;
        } else {
          farClear += clear ? 1 : 0;
        }
      }
    }
    EXPECT_GT(nearClear, 0) << level;
    EXPECT_GT(nearCloud, 0) << level;
    EXPECT_EQ(farClear, 0) << level;
  }
  std::vector<TextureSequence> sequences = FindTextureSequences(map);
  ASSERT_EQ(sequences.size(), 2u);
  EXPECT_EQ(sequences[0].name, "panel");
  EXPECT_EQ(sequences[0].frames.size(), 4u);
  EXPECT_EQ(sequences[0].alternates.size(), 2u);
  EXPECT_EQ(sequences[1].name, "arrows");
  EXPECT_EQ(sequences[1].frames.size(), 10u);
  EXPECT_EQ(sequences[1].alternates.size(), 10u);
  // Frames differ from each other.
  MipTextureHead first = ReadMipTextureHead(map, sequences[0].frames[0]);
  MipTextureHead second = ReadMipTextureHead(map, sequences[0].frames[1]);
  const uint8_t* a = map.textureData.data() + TextureOffset(map, sequences[0].frames[0]) + first.levelOffsets[0];
  const uint8_t* b = map.textureData.data() + TextureOffset(map, sequences[0].frames[1]) + second.levelOffsets[0];
  EXPECT_FALSE(std::equal(a, a + 64 * 64, b));
}

TEST(MkMapFeatures, BrushModelsAreBoxesOfTheirOwnThatLeaveTheWorldAsItWas) {
  std::string text = FeatureLayout();
  MapData world = BuildLayoutText(WithoutModels(text));
  MapData built = BuildLayoutText(text);
  std::string report;
  ASSERT_EQ(LoadBuiltMap(built, &report), 0) << report;
  const MapData& map = Map();
  ASSERT_EQ(map.modelCount, 4);
  // The world's tree, leaves, outlines and visibility are the same as
  // without the models; the models' records follow the world's.
  ASSERT_EQ(map.models[0].extra[2], static_cast<int32_t>(world.faces.size()));
  EXPECT_EQ(map.models[0].rootNode, world.models[0].rootNode);
  EXPECT_EQ(map.visibilityData, world.visibilityData);
  EXPECT_EQ(map.faceList, world.faceList);
  EXPECT_TRUE(std::equal(world.edgeList.begin(), world.edgeList.end(), map.edgeList.begin()));
  for (size_t n = 0; n < world.nodes.size(); ++n) {
    EXPECT_EQ(std::memcmp(&world.nodes[n], &map.nodes[n], sizeof(MapNode)), 0) << "node " << n;
  }
  for (size_t l = 0; l < world.leaves.size(); ++l) {
    EXPECT_EQ(std::memcmp(&world.leaves[l], &map.leaves[l], sizeof(MapLeaf)), 0) << "leaf " << l;
  }
  const int32_t boxes[3][6] = {{16, 384, 0, 48, 480, 160}, {320, 536, 0, 448, 552, 192}, {320, 512, 0, 448, 536, 192}};
  for (int32_t m = 1; m < 4; ++m) {
    const MapModel& model = map.models[m];
    const int32_t* box = boxes[m - 1];
    for (int i = 0; i < 6; ++i) EXPECT_EQ(model.bounds[i], static_cast<float>(box[i])) << "model " << m;
    EXPECT_EQ(model.bounds[6], 0);
    EXPECT_EQ(model.extra[1], m == 1 ? map.models[0].extra[2] : map.models[m - 1].extra[1] + map.models[m - 1].extra[2]);
    EXPECT_GE(model.extra[2], 6) << "model " << m;
    // Inside the box the model's tree ends in the solid leaf, outside in the
    // model's own empty leaf, which lists nothing and has no visibility row.
    const float inside[3] = {(box[0] + box[3]) / 2.0f, (box[1] + box[4]) / 2.0f, (box[2] + box[5]) / 2.0f};
    const float outside[3] = {inside[0], inside[1], static_cast<float>(box[5] + 10)};
    EXPECT_EQ(ModelLeafAt(m, inside), 0) << "model " << m;
    int32_t leaf = ModelLeafAt(m, outside);
    EXPECT_GE(leaf, static_cast<int32_t>(world.leaves.size())) << "model " << m;
    EXPECT_EQ(map.leaves[leaf].contents, ContentsEmpty);
    EXPECT_EQ(map.leaves[leaf].faceListEntryCount, 0);
    EXPECT_EQ(map.leaves[leaf].visibilityOffset, -1);
    // Each face lies on a side of the box, wound clockwise seen from outside,
    // with light samples.
    for (int32_t f = model.extra[1]; f < model.extra[1] + model.extra[2]; ++f) {
      const MapFace& face = map.faces[f];
      const MapPlane& plane = map.planes[face.planeIndex];
      EXPECT_TRUE(plane.distance == box[plane.type] || plane.distance == box[3 + plane.type]) << f;
      EXPECT_EQ(face.side, plane.distance == box[plane.type] ? 1 : 0) << f;
      double normal = 0;  // Newell's, along the plane's axis
      int b = (plane.type + 1) % 3, c = (plane.type + 2) % 3;
      for (int k = 0; k < face.edgeRefCount; ++k) {
        const float* p = map.vertices[EdgeRefVertex(map, map.edgeList[face.firstEdgeRef + k])].point;
        const float* q =
            map.vertices[EdgeRefVertex(map, map.edgeList[face.firstEdgeRef + (k + 1) % face.edgeRefCount])].point;
        EXPECT_EQ(p[plane.type], plane.distance) << f;
        normal += (static_cast<double>(p[b]) - q[b]) * (static_cast<double>(p[c]) + q[c]);
      }
      EXPECT_LT(face.side == 0 ? normal : -normal, 0) << "face " << f << " is not clockwise from outside";
      EXPECT_GE(face.lightOffset, 0) << f;
    }
  }
  EXPECT_EQ(TextureName(map.models[1].extra[1]), "+0arrows");
  EXPECT_EQ(TextureName(map.models[3].extra[1]), "trigger");
  // The entities name the models; the trigger's is not drawn.
  EntityList entities = ParseMapEntities(map);
  std::vector<BrushModelUse> uses = FindBrushModelUses(entities, map.modelCount);
  ASSERT_EQ(uses.size(), 3u);
  EXPECT_EQ(uses[0].className, "func_wall");
  EXPECT_EQ(uses[1].className, "func_door");
  EXPECT_EQ(uses[2].className, "trigger_once");
  EXPECT_EQ(*entities.entities[static_cast<size_t>(uses[1].entity)].Find("angle"), "-1");
  EXPECT_EQ(DrawnBrushModels(entities, map.modelCount), (std::vector<uint8_t>{0, 1, 1, 0}));
}

TEST(MkMapFeatures, DoorFacesAreLitByTheRoomsLights) {
  MapData built = BuildLayoutText(
      "ambient 10\nbox 0 0 0 256 256 128\nlight 128 60 64 300\ndoor 64 120 0 192 136 128 texture=planks\n");
  std::string report;
  ASSERT_EQ(LoadBuiltMap(built, &report), 0) << report;
  // The door's side facing the light (y = 120, seen from -y) is lit from
  // the world's open space; its far side faces away and gets the ambient.
  const float nearPoint[3] = {128, 120, 64}, farPoint[3] = {128, 136, 64};
  int32_t nearFace = FindFaceAt(1, 120, 1, nearPoint), farFace = FindFaceAt(1, 136, 0, farPoint);
  ASSERT_GE(nearFace, 0);
  ASSERT_GE(farFace, 0);
  EXPECT_GE(SampleAt(nearFace, nearPoint), 200);
  EXPECT_EQ(SampleAt(farFace, farPoint), 10);
}
