// vantry-mapinfo <bspfile>: prints a map file's version and lump table, then
// loads it through the viewer's own checks and says whether it passes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "map/file_ops.h"
#include "map/loader.h"
#include "map/map_data.h"

namespace {
const char* const usage =
    "usage: vantry-mapinfo <bspfile>\n"
    "Prints the version and lump table of a version-29 map file, then checks it as\n"
    "the viewer does. Exits 0 when the map is valid, 1 with the viewer's report if not.\n";


void PrintLumpTable(const std::vector<uint8_t>& bytes, int32_t length) {
  if (length < static_cast<int32_t>(sizeof(MapHeader))) return;  // the loader reports it
  MapHeader header;
  std::memcpy(&header, bytes.data(), sizeof header);
  std::printf("version %d\n", header.version);
  std::printf("  #  lump            offset     length    records\n");
  for (int32_t i = 0; i < LumpCount; ++i) {
    const LumpEntry& e = header.lumps[i];
    int32_t size = LumpRecordSizes[i];
    std::string records = size == 1 ? "-" : std::to_string(e.length / size);
    std::printf("  %-2d %-14s %9d  %9d  %9s\n", i, LumpName(i), e.offset, e.length, records.c_str());
  }
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("%s", usage);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "vantry-mapinfo: give exactly one map file (see --help)\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  int32_t length = ReadWholeFile(argv[1], bytes);
  std::printf("file %s: %d bytes\n", argv[1], length);
  PrintLumpTable(bytes, length);
  std::fflush(stdout);
  LoadBSPFile(argv[1]);
  const MapData& map = Map();
  std::printf("\n");
  std::printf("valid: %d planes, %d nodes, %d leaves, %d faces, %d textures, visibility %d bytes, "
              "light %d bytes\n",
              map.planeCount, map.nodeCount, map.leafCount, map.faceCount,
              map.textureDataSize >= 4 ? TextureCount(map) : 0, map.visibilityDataSize,
              map.lightDataSize);
  return 0;
}
