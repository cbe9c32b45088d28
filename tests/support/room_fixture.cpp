/*
 * Builds small maps and texture lumps in memory, so tests need no map file. RoomFixture appends
 * one plane, face, surface info and node for each wall in a single loop, and the shared index w
 * ties them together, so these lists must grow in step. RoomWithBrushModel extends that finished
 * map only by appending, which keeps the existing record numbers valid. RoomFixtureBytes turns the
 * same room into file bytes.
 */
#include "tests/support/room_fixture.h"

#include <algorithm>
#include <cstring>

#include "map/map_writer.h"

namespace {
void AppendU32(std::vector<uint8_t>& bytes, uint32_t v) {
  // Low byte first, whatever the host's own order: 8 becomes 8, 0, 0, 0.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

std::vector<uint8_t> SingleTextureLump(const char* name, uint32_t width, uint32_t height) {
  std::vector<uint8_t> tex;
  // The lump opens with the texture count and then the texture's offset from the lump's start: 8,
  // just past these two numbers.
  AppendU32(tex, 1);
  AppendU32(tex, 8);
  std::vector<uint8_t> head(MipTextureHeadSize, 0);
  // At most 15 characters are copied, so the 16-byte name field keeps a closing zero.
  std::memcpy(head.data(), name, std::min<size_t>(std::strlen(name), 15));
  uint32_t fields[6] = {width, height, 0, 0, 0, 0};
  uint32_t offset = MipTextureHeadSize;
  for (int level = 0; level < 4; ++level) {
    // Offsets count from the texture's head, not from the lump. For 64 x 64 the levels take 4096,
    // 1024, 256 and 64 bytes one after another. A side below 8 shifts down to 0 and leaves the
    // smallest level empty.
    fields[2 + level] = offset;
    offset += (width >> level) * (height >> level);
  }
  std::memcpy(head.data() + 16, fields, sizeof fields);
  tex.insert(tex.end(), head.begin(), head.end());
  for (int level = 0; level < 4; ++level) {
    for (uint32_t i = 0; i < (width >> level) * (height >> level); ++i) {
      // The value wraps at 256: texel 20 of level 1 is 261, stored as 5. Adding the level makes
      // the same texel number differ between levels.
      tex.push_back(static_cast<uint8_t>(i * 13 + level));
    }
  }
  return tex;
}

MapData RoomWithBrushModel() {
  MapData map = RoomFixture();
  // The copy keeps node 0's plane and its one face; only the children change. A negative child c
  // names leaf -1 - c, so -1 is the solid leaf 0.
  MapNode node = map.nodes[0];
  node.children[0] = node.children[1] = -1;
  map.nodes.push_back(node);
  MapModel model{};
  const float box[6] = {0, 0, 0, 1, 256, 256};
  std::memcpy(model.bounds, box, sizeof box);
  // The room has nodes 0 to 5, so the appended node is number 6. This must change if RoomFixture
  // gains or loses a node.
  model.rootNode = 6;
  model.extra[1] = 0;
  model.extra[2] = 1;
  map.models.push_back(model);
  const char entities[] = "{\n\"classname\" \"worldspawn\"\n}\n{\n\"classname\" \"func_wall\"\n\"model\" \"*1\"\n}\n";
  // sizeof counts the literal's closing zero, so the text stays terminated inside the lump.
  map.lump0Bytes.assign(entities, entities + sizeof entities);
  return map;
}

MapData RoomFixture() {
  MapData map;
  const float size = 256;
  // Corners: bit 0 x, bit 1 y, bit 2 z.
  for (int i = 0; i < 8; ++i) {
    // Corner 5, binary 101, is (256, 0, 256).
    map.vertices.push_back({{(i & 1) ? size : 0, (i & 2) ? size : 0, (i & 4) ? size : 0}});
  }
  // Inward planes: x = 0, x = 256, y = 0, y = 256, z = 0, z = 256.
  struct Wall {
    float normal[3];
    float distance;
    int corners[4];  // clockwise as seen from inside
    float s[3];
    float t[3];
  };
  // A point is in front when normal · point exceeds the distance. At x = 100 the second wall gives
  // -100 against -256, so the inside is in front of every plane.
  const Wall walls[6] = {
      {{1, 0, 0}, 0, {4, 6, 2, 0}, {0, 1, 0}, {0, 0, -1}},
      {{-1, 0, 0}, -size, {7, 5, 1, 3}, {0, 1, 0}, {0, 0, -1}},
      {{0, 1, 0}, 0, {5, 4, 0, 1}, {1, 0, 0}, {0, 0, -1}},
      {{0, -1, 0}, -size, {6, 7, 3, 2}, {1, 0, 0}, {0, 0, -1}},
      {{0, 0, 1}, 0, {0, 2, 3, 1}, {1, 0, 0}, {0, -1, 0}},
      {{0, 0, -1}, -size, {4, 5, 7, 6}, {1, 0, 0}, {0, -1, 0}},
  };
  map.edges.push_back({{0, 0}});  // edge 0 cannot be referenced backwards
  for (int w = 0; w < 6; ++w) {
    const Wall& wall = walls[w];
    MapPlane plane{};
    std::memcpy(plane.normal, wall.normal, sizeof plane.normal);
    plane.distance = wall.distance;
    plane.type = w / 2;
    map.planes.push_back(plane);

    MapFace face{};
    face.planeIndex = static_cast<int16_t>(w);
    face.side = 0;
    face.firstEdgeRef = static_cast<int32_t>(map.edgeList.size());
    face.edgeRefCount = 4;
    face.surfaceInfoIndex = static_cast<int16_t>(w);
    for (int k = 0; k < 4; ++k) {
      // Each face gets four edges of its own, none shared: wall w uses edges 4w + 1 to 4w + 4. The
      // last edge wraps round to the first corner.
      map.edgeList.push_back(static_cast<int32_t>(map.edges.size()));
      map.edges.push_back({{static_cast<uint16_t>(wall.corners[k]),
                            static_cast<uint16_t>(wall.corners[(k + 1) % 4])}});
    }
    // Texture coordinates run over 0..256 (or -256..0) on every wall; the
    // light grid covers them generously.
    face.lightOffset = static_cast<int32_t>(map.lightData.size());
    // The offset was taken before this insertion, so wall w's samples start at 361 * w.
    map.lightData.insert(map.lightData.end(), 19 * 19, 200);
    map.faces.push_back(face);

    SurfaceInfo info{};
    std::memcpy(info.sAxis, wall.s, sizeof info.sAxis);
    std::memcpy(info.tAxis, wall.t, sizeof info.tAxis);
    info.textureIndex = 0;
    map.surfaceInfos.push_back(info);

    MapNode node{};
    node.planeIndex = w;
    // The nodes form a chain: a point must be in front of all six planes to reach -2, leaf 1. A
    // point at x = 300 passes node 0, falls behind node 1 and ends in the solid leaf.
    node.children[0] = static_cast<int16_t>(w < 5 ? w + 1 : -2);  // front: inside
    node.children[1] = -1;                                         // back: solid leaf 0
    for (int k = 0; k < 3; ++k) {
      node.boxMin[k] = 0;
      node.boxMax[k] = static_cast<int16_t>(size);
    }
    node.firstFace = static_cast<uint16_t>(w);
    node.faceCount = 1;
    map.nodes.push_back(node);
  }
  MapLeaf solid{};
  solid.contents = -2;
  solid.visibilityOffset = -1;
  MapLeaf room{};
  room.contents = -1;
  room.visibilityOffset = 0;
  for (int k = 0; k < 3; ++k) room.boxMax[k] = static_cast<int16_t>(size);
  room.firstFaceListEntry = 0;
  room.faceListEntryCount = 6;
  // The order matters, because the node children name these leaves by index.
  map.leaves = {solid, room};
  for (uint16_t f = 0; f < 6; ++f) map.faceList.push_back(f);
  map.visibilityData = {0x01};

  MapModel model{};
  model.rootNode = 0;
  map.models.push_back(model);

  // One 64 x 64 texture: a checker of 8-texel squares in indices 16 and 200.
  std::vector<uint8_t>& tex = map.textureData;
  AppendU32(tex, 1);
  AppendU32(tex, 8);
  size_t head = tex.size();
  tex.resize(head + MipTextureHeadSize, 0);
  std::memcpy(tex.data() + head, "check64", 7);
  uint32_t fields[6] = {64, 64, 0, 0, 0, 0};
  uint32_t offset = MipTextureHeadSize;
  for (int level = 0; level < 4; ++level) {
    fields[2 + level] = offset;
    offset += (64u >> level) * (64u >> level);
  }
  std::memcpy(tex.data() + head + 16, fields, sizeof fields);
  for (int level = 0; level < 4; ++level) {
    int n = 64 >> level;
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        // The cell halves with each level, 8, 4, 2, 1, so the squares cover the same part of the
        // texture at every size. A fifth level would make it 0 and divide by zero.
        int cell = 8 >> level;
        tex.push_back(((x / cell + y / cell) & 1) ? 200 : 16);
      }
    }
  }
  map.lump0Bytes = {'{', '}', 0};
  return map;
}

std::vector<uint8_t> RoomFixtureBytes() { return SerializeMap(RoomFixture()); }
