// The records of a version-29 map file and MapData, the in-memory map.
//
// Each record type has the exact layout of its file record, so a lump is
// copied into its array in one block and then converted to host order in
// place. MapData is filled once by LoadBSPFile and read-only afterwards; every
// array is sized from the map's own lump lengths.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

inline constexpr int32_t MapVersion = 29;
inline constexpr int32_t LumpCount = 15;
inline constexpr int32_t MaxFaceEdges = 32;

enum LumpIndex : int32_t {
  LumpEntities = 0,
  LumpPlanes = 1,
  LumpTextures = 2,
  LumpVertices = 3,
  LumpVisibility = 4,
  LumpNodes = 5,
  LumpSurfaceInfos = 6,
  LumpFaces = 7,
  LumpLight = 8,
  LumpAuxNodes = 9,
  LumpLeaves = 10,
  LumpFaceList = 11,
  LumpEdges = 12,
  LumpEdgeList = 13,
  LumpModels = 14,
};

// The name of a lump in reports ("faces", "edge list", ...).
const char* LumpName(int32_t lump);

// The size of one record of each lump, 1 for the byte lumps.
inline constexpr int32_t LumpRecordSizes[LumpCount] = {1, 20, 1, 12, 1, 24, 40, 20, 1, 8, 28, 2, 4, 4, 64};

struct LumpEntry {
  int32_t offset;
  int32_t length;
};

struct MapHeader {
  int32_t version;
  LumpEntry lumps[LumpCount];
};

struct MapPlane {
  float normal[3];
  float distance;  // p is in front when dot(normal, p) >= distance
  int32_t type;    // not read by the viewer
};

struct MapVertex {
  float point[3];
};

// A child reference >= 0 is a node index; r < 0 is leaf -1 - r (~r).
struct MapNode {
  int32_t planeIndex;
  int16_t children[2];  // 0: front, 1: back
  int16_t boxMin[3];
  int16_t boxMax[3];
  uint16_t firstFace;
  uint16_t faceCount;
};

struct MapLeaf {
  int32_t contents;          // not read by the viewer
  int32_t visibilityOffset;  // negative: the leaf has no visibility row
  int16_t boxMin[3];
  int16_t boxMax[3];
  uint16_t firstFaceListEntry;
  uint16_t faceListEntryCount;
  uint8_t ambient[4];  // not read by the viewer
};

struct MapFace {
  int16_t planeIndex;
  int16_t side;  // 0: seen from the front of its node's plane, 1: from the back
  int32_t firstEdgeRef;
  int16_t edgeRefCount;
  int16_t surfaceInfoIndex;
  uint8_t styles[4];    // not read by the viewer
  int32_t lightOffset;  // -1: no light samples
};

struct SurfaceInfo {
  float sAxis[3];
  float sOffset;
  float tAxis[3];
  float tOffset;
  int32_t textureIndex;
  int32_t flags;  // bit 0: SurfaceWithoutLight; the other bits have no meaning
};

// The flag of a surface without light samples that is drawn specially: sky
// and liquids, which are told apart by their texture's name.
inline constexpr int32_t SurfaceWithoutLight = 1;

// Leaf contents.
inline constexpr int32_t ContentsEmpty = -1;
inline constexpr int32_t ContentsSolid = -2;
inline constexpr int32_t ContentsWater = -3;
inline constexpr int32_t ContentsSlime = -4;
inline constexpr int32_t ContentsLava = -5;

struct MapEdge {
  uint16_t vertexIndex[2];
};

// Model 0 is the world; models 1..n are brush models (doors, walls,
// triggers), each drawn where an entity names it ("model" "*N").
struct MapModel {
  float bounds[9];  // minimum x, y, z, maximum x, y, z, origin x, y, z
  int32_t rootNode;
  int32_t otherRoots[3];  // not read by the viewer
  int32_t extra[3];       // leaves with visibility rows, first face, face count
};

struct AuxNode {
  int32_t planeIndex;
  int16_t children[2];
};

static_assert(sizeof(MapHeader) == 124);
static_assert(sizeof(MapPlane) == 20);
static_assert(sizeof(MapVertex) == 12);
static_assert(sizeof(MapNode) == 24);
static_assert(sizeof(MapLeaf) == 28);
static_assert(sizeof(MapFace) == 20);
static_assert(sizeof(SurfaceInfo) == 40);
static_assert(sizeof(MapEdge) == 4);
static_assert(sizeof(MapModel) == 64);
static_assert(sizeof(AuxNode) == 8);

// Head of a MipTexture record in the texture lump; the texels of the four
// levels follow at levelOffsets from the start of the record.
inline constexpr int32_t MipTextureHeadSize = 40;
struct MipTextureHead {
  uint8_t name[16];
  uint32_t width;
  uint32_t height;
  uint32_t levelOffsets[4];
};
static_assert(sizeof(MipTextureHead) == MipTextureHeadSize);

struct MapData {
  std::vector<uint8_t> lump0Bytes;
  int32_t lump0Size = 0;
  std::vector<MapPlane> planes;
  int32_t planeCount = 0;
  std::vector<uint8_t> textureData;
  int32_t textureDataSize = 0;
  std::vector<MapVertex> vertices;
  int32_t vertexCount = 0;
  std::vector<uint8_t> visibilityData;
  int32_t visibilityDataSize = 0;
  std::vector<MapNode> nodes;
  int32_t nodeCount = 0;
  std::vector<SurfaceInfo> surfaceInfos;
  int32_t surfaceInfoCount = 0;
  std::vector<MapFace> faces;
  int32_t faceCount = 0;
  std::vector<uint8_t> lightData;
  int32_t lightDataSize = 0;
  std::vector<AuxNode> auxNodes;
  int32_t auxNodeCount = 0;
  std::vector<MapLeaf> leaves;
  int32_t leafCount = 0;
  std::vector<uint16_t> faceList;
  int32_t faceListLength = 0;
  std::vector<MapEdge> edges;
  int32_t edgeCount = 0;
  std::vector<int32_t> edgeList;
  int32_t edgeListLength = 0;
  std::vector<MapModel> models;
  int32_t modelCount = 0;
};

namespace map_detail {
extern MapData instance;
}

// The loaded map. Only the loader writes it.
inline const MapData& Map() { return map_detail::instance; }

// The vertex index that edge reference r contributes to a face outline:
// vertexIndex[0] of edge r for r >= 0, vertexIndex[1] of edge -r otherwise.
inline int32_t EdgeRefVertex(const MapData& map, int32_t r) {
  return r >= 0 ? map.edges[r].vertexIndex[0] : map.edges[-r].vertexIndex[1];
}

// Texture lump access. The directory is textureCount followed by that many
// offsets of MipTexture records from the start of the lump.
inline int32_t TextureCount(const MapData& map) {
  int32_t count;
  std::memcpy(&count, map.textureData.data(), sizeof count);
  return count;
}
inline int32_t TextureOffset(const MapData& map, int32_t index) {
  int32_t offset;
  std::memcpy(&offset, map.textureData.data() + 4 + 4 * index, sizeof offset);
  return offset;
}
inline MipTextureHead ReadMipTextureHead(const MapData& map, int32_t index) {
  MipTextureHead head;
  std::memcpy(&head, map.textureData.data() + TextureOffset(map, index), sizeof head);
  return head;
}
