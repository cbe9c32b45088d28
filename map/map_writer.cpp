/*
 * Builds a map file in memory by appending the lumps one after another behind a reserved header.
 * Each append records where its lump landed, so the header can be filled in only once the last
 * lump is placed.
 */
#include "map/map_writer.h"

#include <bit>
#include <cstring>

namespace {
static_assert(std::endian::native == std::endian::little,
              "the map writer stores host-ordered records as they are");

template <typename T>
void AppendLump(std::vector<uint8_t>& file, MapHeader& header, int32_t lump, const std::vector<T>& records) {
  while (file.size() % 4 != 0) file.push_back(0);
  // Taken after the padding, so the zero bytes belong to no lump: 5 bytes at offset 124 end at
  // 129, and the next lump starts at 132. An empty lump still gets an offset, with length 0.
  header.lumps[lump].offset = static_cast<int32_t>(file.size());
  header.lumps[lump].length = static_cast<int32_t>(records.size() * sizeof(T));
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(records.data());
  file.insert(file.end(), bytes, bytes + records.size() * sizeof(T));
}
}  // namespace

std::vector<uint8_t> SerializeMap(const MapData& map, int32_t version) {
  std::vector<uint8_t> file(sizeof(MapHeader), 0);
  MapHeader header{};
  header.version = version;
  AppendLump(file, header, LumpEntities, map.lump0Bytes);
  AppendLump(file, header, LumpPlanes, map.planes);
  AppendLump(file, header, LumpTextures, map.textureData);
  AppendLump(file, header, LumpVertices, map.vertices);
  AppendLump(file, header, LumpVisibility, map.visibilityData);
  AppendLump(file, header, LumpNodes, map.nodes);
  AppendLump(file, header, LumpSurfaceInfos, map.surfaceInfos);
  AppendLump(file, header, LumpFaces, map.faces);
  AppendLump(file, header, LumpLight, map.lightData);
  AppendLump(file, header, LumpAuxNodes, map.auxNodes);
  AppendLump(file, header, LumpLeaves, map.leaves);
  AppendLump(file, header, LumpFaceList, map.faceList);
  AppendLump(file, header, LumpEdges, map.edges);
  AppendLump(file, header, LumpEdgeList, map.edgeList);
  AppendLump(file, header, LumpModels, map.models);
  // Overwrites the zeros reserved at the start, now that the offsets are known.
  std::memcpy(file.data(), &header, sizeof header);
  return file;
}
