/*
 * Turns the bytes of a map file into the global map. The header is copied out and converted first,
 * since its entries locate the lumps; each lump is then bounds-checked and block-copied into an
 * array of matching size. Both entry points share this path, then convert the records to host
 * order before validating them, because the checks compare indices and sizes as host numbers.
 * Extraction works through file-level variables and one global map, so two loads must not overlap.
 */
#include "map/loader.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "common/fatal.h"
#include "map/byte_order.h"
#include "map/file_ops.h"
#include "map/loader_internal.h"
#include "map/validate.h"

MapData map_detail::instance;

namespace {
// The file being loaded; set only while the lumps are extracted.
const uint8_t* fileBytes = nullptr;
int32_t fileLength = 0;
MapHeader header;

const char* const lumpNames[LumpCount] = {
    "entities", "planes", "textures",  "vertices", "visibility",
    "nodes",    "surface infos", "faces", "light", "aux nodes",
    "leaves",   "face list", "edges",  "edge list", "models"};

// Copies one lump into its array, sized from the lump's length, and returns
// the record count.
template <int32_t lump, typename T>
int32_t ExtractLump(std::vector<T>& destination) {
  constexpr int32_t recordSize = LumpRecordSizes[lump];
  static_assert(sizeof(T) == recordSize, "the array's records have the lump's record size");
  const LumpEntry& entry = header.lumps[lump];
  // A negative length that is a multiple of the record size leaves remainder 0 and passes here, so
  // the signs are tested next.
  if (entry.length % recordSize != 0) FatalError("LoadBSPFile: odd lump size");
  if (entry.offset < 0 || entry.length < 0) {
    FatalError("LoadBSPFile: lump %d (%s) has a negative offset or length (%d, %d)", lump,
               LumpName(lump), entry.offset, entry.length);
  }
  // The sum is taken in 64 bits: offset 2147483647 plus length 20 does not fit int32_t and could
  // wrap to a negative value that passes. An empty lump still needs an offset within the file.
  if (static_cast<int64_t>(entry.offset) + entry.length > fileLength) {
    FatalError("LoadBSPFile: lump %d (%s) at %d, %d bytes, runs past the end of the file (%d bytes)",
               lump, LumpName(lump), entry.offset, entry.length, fileLength);
  }
  int32_t count = entry.length / recordSize;
  try {
    destination.assign(static_cast<size_t>(count), T{});
  } catch (const std::bad_alloc&) {
    FatalError("LoadBSPFile: out of memory for lump %d (%s)", lump, LumpName(lump));
  }
  // The data() of an empty vector may be null, which memcpy does not accept even for zero bytes.
  if (entry.length > 0) std::memcpy(destination.data(), fileBytes + entry.offset, entry.length);
  return count;
}

void ExtractLumps(const char* name, const uint8_t* bytes, int32_t length) {
  // The cast keeps the comparison signed, so a negative length is refused too instead of turning
  // into a huge unsigned value.
  if (length < static_cast<int32_t>(sizeof(MapHeader))) {
    FatalError("LoadBSPFile: %s is %d bytes, shorter than the %d-byte header", name, length,
               static_cast<int32_t>(sizeof(MapHeader)));
  }
  fileBytes = bytes;
  fileLength = length;
  std::memcpy(&header, bytes, sizeof header);
  header.version = FileToHost32(header.version);
  for (LumpEntry& entry : header.lumps) {
    entry.offset = FileToHost32(entry.offset);
    entry.length = FileToHost32(entry.length);
  }
  // Another version is only reported; loading goes on with the same record layouts.
  if (header.version != MapVersion) {
    std::printf("******* WARNING ********\n");
    std::printf("%s is version %i, not %i", name, header.version, MapVersion);
  }

  MapData& map = MutableMap();
  // Each lump is found through its own header entry, so this order only decides which faulty lump
  // is reported first.
  map.modelCount = ExtractLump<LumpModels>(map.models);
  map.vertexCount = ExtractLump<LumpVertices>(map.vertices);
  map.planeCount = ExtractLump<LumpPlanes>(map.planes);
  map.leafCount = ExtractLump<LumpLeaves>(map.leaves);
  map.nodeCount = ExtractLump<LumpNodes>(map.nodes);
  map.surfaceInfoCount = ExtractLump<LumpSurfaceInfos>(map.surfaceInfos);
  map.auxNodeCount = ExtractLump<LumpAuxNodes>(map.auxNodes);
  map.faceCount = ExtractLump<LumpFaces>(map.faces);
  map.faceListLength = ExtractLump<LumpFaceList>(map.faceList);
  map.edgeListLength = ExtractLump<LumpEdgeList>(map.edgeList);
  map.edgeCount = ExtractLump<LumpEdges>(map.edges);
  map.textureDataSize = ExtractLump<LumpTextures>(map.textureData);
  map.visibilityDataSize = ExtractLump<LumpVisibility>(map.visibilityData);
  map.lightDataSize = ExtractLump<LumpLight>(map.lightData);
  map.lump0Size = ExtractLump<LumpEntities>(map.lump0Bytes);
  fileBytes = nullptr;
  fileLength = 0;
}
}  // namespace

const char* LumpName(int32_t lump) {
  return lump >= 0 && lump < LumpCount ? lumpNames[lump] : "unknown";
}

void LoadBSPFile(const char* path) {
  std::vector<uint8_t> buffer;
  int32_t length = ReadWholeFile(path, buffer);
  ExtractLumps(path, buffer.data(), length);
  // Swapping with a temporary gives up the capacity, which clear() would keep. The lumps have been
  // copied by now, so nothing refers to these bytes.
  std::vector<uint8_t>().swap(buffer);  // release the file buffer
  NormaliseByteOrder(false);
  ValidateMapData();
}

void LoadBSPBytes(const char* name, const uint8_t* bytes, int32_t length) {
  ExtractLumps(name, bytes, length);
  NormaliseByteOrder(false);
  ValidateMapData();
}
