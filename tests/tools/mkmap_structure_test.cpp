// The maps the builder makes load through the viewer's validation and keep
// the invariants the renderer relies on: faces on their nodes' planes, wound
// clockwise from the open side, listed only by leaves below their node,
// watertight outlines, light blocks sized by the viewer's extents.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

#include "map/face_extents.h"
#include "map/texture_kinds.h"
#include "map/map_writer.h"
#include "tests/support/test_support.h"
#include "tests/tools/mkmap_test_support.h"

namespace {
const char* const oneBox = "box 0 0 0 200 200 128\nlight 100 100 100 300\n";

const char* const pillarRoom =
    "# a room with a solid pillar in the middle\n"
    "box 0 0 0 480 208 128\n"
    "box 0 272 0 480 480 128\n"
    "box 0 208 0 208 272 128\n"
    "box 272 208 0 480 272 128 floor=marble\n"
    "light 240 60 100 400\n";

const char* const twoFloors =
    "box 0 0 0 256 256 160\n"
    "box 96 256 16 160 288 176\n"
    "box 96 288 32 160 320 192\n"
    "box 96 320 48 160 352 208\n"
    "box 0 352 64 256 608 256 wall=metal floor=grate\n"
    "box 1000 1000 0 1100 1100 100\n"
    "light 128 128 100 250\n";

void ExpectBoxHolds(const int16_t min[3], const int16_t max[3], const int16_t innerMin[3],
                    const int16_t innerMax[3], const char* what, int32_t index) {
  for (int a = 0; a < 3; ++a) {
    EXPECT_LE(min[a], innerMin[a]) << what << " " << index;
    EXPECT_GE(max[a], innerMax[a]) << what << " " << index;
  }
}

// The bounds of a loaded face's outline.
void FaceBounds(int32_t f, float low[3], float high[3]) {
  const MapData& map = Map();
  const MapFace& face = map.faces[f];
  for (int a = 0; a < 3; ++a) {
    low[a] = 1e9f;
    high[a] = -1e9f;
  }
  for (int k = 0; k < face.edgeRefCount; ++k) {
    const float* p = map.vertices[EdgeRefVertex(map, map.edgeList[face.firstEdgeRef + k])].point;
    for (int a = 0; a < 3; ++a) {
      low[a] = std::min(low[a], p[a]);
      high[a] = std::max(high[a], p[a]);
    }
  }
}

// Checks every invariant on the loaded map.
void ExpectMapInvariants() {
  const MapData& map = Map();
  // Planes: axial, unit normals, typed by their axis, each stored once.
  std::map<std::pair<int, float>, int> planes;
  for (int32_t i = 0; i < map.planeCount; ++i) {
    const MapPlane& p = map.planes[i];
    ASSERT_TRUE(p.type >= 0 && p.type <= 2) << "plane " << i;
    for (int a = 0; a < 3; ++a) EXPECT_EQ(p.normal[a], a == p.type ? 1.0f : 0.0f) << "plane " << i;
    EXPECT_TRUE(planes.emplace(std::make_pair(p.type, p.distance), i).second) << "plane " << i << " twice";
  }
  // The world's faces come first, then the brush models'; its leaves, then
  // one empty leaf per brush model.
  const int32_t worldFaces = map.models[0].extra[2];
  const int32_t worldLeaves = map.models[0].extra[0] + 1;
  EXPECT_EQ(worldLeaves + map.modelCount - 1, map.leafCount);
  // Faces: each in exactly one node's run, on that node's plane, convex
  // rectangles with collinear points, clockwise from the open side.
  std::vector<int32_t> faceNode(static_cast<size_t>(map.faceCount), -1);
  for (int32_t n = 0; n < map.nodeCount; ++n) {
    const MapNode& node = map.nodes[n];
    for (int32_t f = node.firstFace; f < node.firstFace + node.faceCount; ++f) {
      EXPECT_EQ(faceNode[f], -1) << "face " << f << " in two nodes";
      faceNode[f] = n;
      EXPECT_EQ(map.faces[f].planeIndex, node.planeIndex) << "face " << f;
    }
  }
  std::map<int32_t, std::pair<int, int>> edgeUses;  // edge: forward, backward
  for (int32_t f = 0; f < map.faceCount; ++f) {
    const MapFace& face = map.faces[f];
    EXPECT_NE(faceNode[f], -1) << "face " << f << " on no node";
    EXPECT_GE(face.edgeRefCount, 4) << "face " << f;
    EXPECT_LE(face.edgeRefCount, MaxFaceEdges) << "face " << f;
    const MapPlane& plane = map.planes[face.planeIndex];
    double normal[3] = {0, 0, 0};  // Newell's normal of the outline
    for (int k = 0; k < face.edgeRefCount; ++k) {
      int32_t r = map.edgeList[face.firstEdgeRef + k];
      EXPECT_NE(r, 0) << "face " << f << " uses the dummy edge";
      auto& uses = edgeUses[r < 0 ? -r : r];
      (r < 0 ? uses.second : uses.first) += 1;
      const float* p = map.vertices[EdgeRefVertex(map, r)].point;
      const float* q = map.vertices[EdgeRefVertex(map, map.edgeList[face.firstEdgeRef + (k + 1) % face.edgeRefCount])].point;
      EXPECT_EQ(p[plane.type], plane.distance) << "face " << f << " leaves its plane";
      for (int a = 0; a < 3; ++a) {
        int b = (a + 1) % 3, c = (a + 2) % 3;
        normal[a] += (static_cast<double>(p[b]) - q[b]) * (static_cast<double>(p[c]) + q[c]);
      }
    }
    double towardsViewer = face.side == 0 ? normal[plane.type] : -normal[plane.type];
    EXPECT_LT(towardsViewer, 0) << "face " << f << " is not clockwise from its open side";
    FaceExtents e = ComputeFaceExtents(f);
    EXPECT_LE(e.uMax - e.uMin, 256) << "face " << f;
    EXPECT_LE(e.vMax - e.vMin, 256) << "face " << f;
  }
  // Outlines are watertight: every edge is walked as often forwards as
  // backwards, and no two edges join the same vertices.
  std::map<std::pair<int, int>, int32_t> pairs;
  for (int32_t e = 1; e < map.edgeCount; ++e) {
    const auto& uses = edgeUses[e];
    EXPECT_GE(uses.first, 1) << "edge " << e;
    EXPECT_EQ(uses.first, uses.second) << "edge " << e << " is not shared";
    int v0 = map.edges[e].vertexIndex[0], v1 = map.edges[e].vertexIndex[1];
    EXPECT_TRUE(pairs.emplace(std::make_pair(std::min(v0, v1), std::max(v0, v1)), e).second) << "edge " << e;
  }
  // Leaves list only faces of nodes on their path from the root, and their
  // boxes hold those faces; node boxes hold their children's.
  std::vector<std::vector<int32_t>> pathOf(static_cast<size_t>(map.leafCount));
  std::vector<int32_t> listed(static_cast<size_t>(map.faceCount), 0);
  std::vector<std::pair<int32_t, std::vector<int32_t>>> stack{{map.models[0].rootNode, {}}};
  while (!stack.empty()) {
    auto [child, path] = stack.back();
    stack.pop_back();
    if (child < 0) {
      pathOf[~child] = path;
      continue;
    }
    path.push_back(child);
    const MapNode& node = map.nodes[child];
    for (int16_t c : node.children) {
      if (c >= 0) {
        ExpectBoxHolds(node.boxMin, node.boxMax, map.nodes[c].boxMin, map.nodes[c].boxMax, "node", child);
      } else if (~c != 0) {
        ExpectBoxHolds(node.boxMin, node.boxMax, map.leaves[~c].boxMin, map.leaves[~c].boxMax, "node", child);
      }
      stack.push_back({c, path});
    }
  }
  EXPECT_EQ(map.leaves[0].faceListEntryCount, 0);
  // The leaves listing a face cover it exactly: the parts of the face inside
  // their boxes (less the margin of 1) add up to the whole face.
  std::vector<double> covered(static_cast<size_t>(map.faceCount), 0);
  for (int32_t l = 1; l < worldLeaves; ++l) {
    const MapLeaf& leaf = map.leaves[l];
    EXPECT_GT(leaf.faceListEntryCount, 0) << "leaf " << l;
    for (int32_t i = 0; i < leaf.faceListEntryCount; ++i) {
      int32_t f = map.faceList[leaf.firstFaceListEntry + i];
      ++listed[f];
      const std::vector<int32_t>& path = pathOf[l];
      EXPECT_NE(std::find(path.begin(), path.end(), faceNode[f]), path.end())
          << "leaf " << l << " lists face " << f << " of a node off its path";
      const MapFace& face = map.faces[f];
      int axis = map.planes[face.planeIndex].type;
      float position = map.planes[face.planeIndex].distance;
      EXPECT_TRUE(leaf.boxMin[axis] + 1 == position || leaf.boxMax[axis] - 1 == position)
          << "leaf " << l << " lists face " << f << " off its sides";
      float low[3], high[3];
      FaceBounds(f, low, high);
      double area = 1;
      for (int a = 0; a < 3; ++a) {
        if (a == axis) continue;
        area *= std::max(0.0, std::min<double>(high[a], leaf.boxMax[a] - 1) - std::max<double>(low[a], leaf.boxMin[a] + 1));
      }
      EXPECT_GT(area, 0) << "leaf " << l << " lists face " << f << " beside it";
      covered[f] += area;
    }
  }
  for (int32_t f = 0; f < worldFaces; ++f) {
    float low[3], high[3];
    FaceBounds(f, low, high);
    int axis = map.planes[map.faces[f].planeIndex].type;
    double area = 1;
    for (int a = 0; a < 3; ++a) area *= a == axis ? 1.0 : static_cast<double>(high[a]) - low[a];
    EXPECT_EQ(covered[f], area) << "face " << f << " is not covered by the leaves that list it";
  }
  for (int32_t f = 0; f < worldFaces; ++f) EXPECT_GT(listed[f], 0) << "face " << f << " in no leaf";
  for (int32_t f = worldFaces; f < map.faceCount; ++f) EXPECT_EQ(listed[f], 0) << "model face " << f << " in a leaf";
  // Light blocks follow each other without overlap, each as large as the
  // viewer's extents make it.
  std::vector<std::pair<int32_t, int32_t>> blocks;  // offset, samples
  for (int32_t f = 0; f < map.faceCount; ++f) {
    FaceExtents e = ComputeFaceExtents(f);
    int32_t samples = (((e.uMax - e.uMin) >> 4) + 1) * (((e.vMax - e.vMin) >> 4) + 1);
    if (FaceTextureKind(map, f) != TextureKind::Ordinary) {  // sky and liquids have none
      EXPECT_EQ(map.faces[f].lightOffset, -1) << "face " << f;
      continue;
    }
    ASSERT_GE(map.faces[f].lightOffset, 0) << "face " << f;
    blocks.push_back({map.faces[f].lightOffset, samples});
  }
  std::sort(blocks.begin(), blocks.end());
  for (size_t i = 0; i + 1 < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i + 1].first, (blocks[i].first + blocks[i].second + 3) / 4 * 4);
  }
}

void ExpectLayoutInvariants(const std::string& layout) {
  MapData built = BuildLayoutText(layout);
  std::string report;
  ASSERT_EQ(LoadBuiltMap(built, &report), 0) << report;
  ExpectMapInvariants();
}
}  // namespace

TEST(MkMapStructure, OneBoxRoomHasSixFacesAndOneEmptyLeaf) {
  MapData built = BuildLayoutText(oneBox);
  std::string report;
  ASSERT_EQ(LoadBuiltMap(built, &report), 0) << report;
  const MapData& map = Map();
  EXPECT_EQ(map.faceCount, 6);
  EXPECT_EQ(map.leafCount, 2);
  EXPECT_EQ(map.nodeCount, 6);
  EXPECT_EQ(map.planeCount, 6);
  EXPECT_EQ(map.modelCount, 1);
  EXPECT_EQ(map.vertexCount, 8);
  EXPECT_EQ(map.edgeCount, 13);  // twelve and the dummy
  EXPECT_EQ(map.leaves[1].faceListEntryCount, 6);
  EXPECT_EQ(map.leaves[0].contents, -2);
  EXPECT_EQ(map.leaves[1].contents, -1);
  ASSERT_EQ(map.visibilityDataSize, 1);
  EXPECT_EQ(map.visibilityData[0], 0x01);
  EXPECT_EQ(map.leaves[1].visibilityOffset, 0);
  EXPECT_EQ(TextureCount(map), 3);  // the default floor, wall and ceiling textures
  const std::string entities(reinterpret_cast<const char*>(map.lump0Bytes.data()));
  EXPECT_NE(entities.find("\"classname\" \"worldspawn\""), std::string::npos);
  EXPECT_NE(entities.find("\"classname\" \"info_player_start\""), std::string::npos);
  EXPECT_NE(entities.find("\"origin\" \"100 100 100\"\n\"light\" \"300\""), std::string::npos);
  EXPECT_EQ(map.lump0Bytes.back(), 0);
  ExpectMapInvariants();
}

// The worldspawn's message is the layout's title, as written between its
// blanks, or else the layout's file name.
TEST(MkMapStructure, TheTitleIsTheMapsMessage) {
  struct Case {
    std::string layout;
    std::string message;
  } cases[] = {
      {"title   The  big room \t# and a comment\nbox 0 0 0 256 256 256\n", "The  big room"},
      {"box 0 0 0 256 256 256\n", "test.layout"},
  };
  for (const Case& c : cases) {
    MapData built = BuildLayoutText(c.layout);
    const std::string entities(reinterpret_cast<const char*>(built.lump0Bytes.data()));
    EXPECT_NE(entities.find("\"classname\" \"worldspawn\"\n\"message\" \"" + c.message + "\"\n"),
              std::string::npos)
        << entities;
  }
}

TEST(MkMapStructure, LargeFacesAreSplitEvery240Units) {
  MapData built = BuildLayoutText("box 0 0 0 480 480 128\n");
  std::string report;
  ASSERT_EQ(LoadBuiltMap(built, &report), 0) << report;
  // Floor and ceiling in four pieces each, the four walls in two each.
  EXPECT_EQ(Map().faceCount, 16);
  EXPECT_EQ(Map().leafCount, 2);
  ExpectMapInvariants();
}

TEST(MkMapStructure, PillarRoomKeepsTheInvariants) {
  ExpectLayoutInvariants(pillarRoom);
  // The pillar's four sides are faces.
  float side[3] = {208, 240, 64};
  EXPECT_GE(FindFaceAt(0, 208, 1, side), 0);
}

TEST(MkMapStructure, StairsAndASeparateRoomKeepTheInvariants) { ExpectLayoutInvariants(twoFloors); }

TEST(MkMapStructure, DemoMapKeepsTheInvariants) { ExpectLayoutInvariants(DemoLayoutText()); }

// Sky, liquid surfaces (a face for each side) and brush models.
TEST(MkMapStructure, FeatureMapKeepsTheInvariants) {
  std::vector<uint8_t> text = ReadFileBytes(std::string(VANTRY_SOURCE_DIR) + "/tests/data/maps/features.layout");
  ExpectLayoutInvariants(std::string(text.begin(), text.end()));
}

TEST(MkMapStructure, OverlappingBoxesMakeOneSpace) {
  MapData built = BuildLayoutText("box 0 0 0 200 200 128\nbox 100 100 0 200 200 128\nbox 50 50 50 150 150 100\n");
  std::string report;
  ASSERT_EQ(LoadBuiltMap(built, &report), 0) << report;
  EXPECT_EQ(Map().faceCount, 6);
  EXPECT_EQ(Map().leafCount, 2);
}

TEST(MkMapStructure, LinesMayEndInCarriageReturns) {
  std::string text = pillarRoom;
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(SerializeMap(BuildLayoutText(crlf)), SerializeMap(BuildLayoutText(text)));
}

TEST(MkMapStructure, NoVisibilityLeavesEveryRowOut) {
  BuildOptions options;
  options.visibility = false;
  MapData built = BuildLayoutText(twoFloors, options);
  std::string report;
  ASSERT_EQ(LoadBuiltMap(built, &report), 0) << report;
  EXPECT_EQ(Map().visibilityDataSize, 0);
  for (int32_t l = 0; l < Map().leafCount; ++l) EXPECT_EQ(Map().leaves[l].visibilityOffset, -1);
}
