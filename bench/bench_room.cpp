#include "bench/bench_room.h"

#include <vector>

#include "map/loader.h"
#include "map/map_data.h"
#include "map/map_writer.h"
#include "tests/support/room_fixture.h"
#include "texture/colour_map.h"

namespace {
// The test room with a scrambled texture, so that neighbouring texels differ
// as in a real texture, and light samples varied so that every block has its
// own gradient.
MapData Room() {
  MapData map = RoomFixture();
  uint8_t* texels = map.textureData.data() + 8 + MipTextureHeadSize;
  for (int level = 0; level < 4; ++level) {
    int n = 64 >> level;
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) *texels++ = static_cast<uint8_t>((x * 37 + y * 101 + level) & 255);
    }
  }
  for (int w = 0; w < RoomFaceCount; ++w) {
    uint8_t* samples = map.lightData.data() + map.faces[w].lightOffset;
    for (int i = 0; i < 17 * 17; ++i) samples[i] = static_cast<uint8_t>(60 + (i * 53 + w * 17) % 160);
  }
  return map;
}

// Row r shows colour j darkened by (63 - r) / 63.
void LoadDarkeningColourMap() {
  std::vector<uint8_t> bytes(ColourMapBytes);
  for (int r = 0; r < ColourMapRows; ++r) {
    for (int j = 0; j < 256; ++j) bytes[r * 256 + j] = static_cast<uint8_t>(j * (63 - r) / 63);
  }
  LoadColourMap(bytes.data());
}
}  // namespace

void LoadBenchRoom() {
  static const bool loaded = [] {
    std::vector<uint8_t> bytes = SerializeMap(Room());
    LoadBSPBytes("bench-room.bsp", bytes.data(), static_cast<int32_t>(bytes.size()));
    LoadDarkeningColourMap();
    return true;
  }();
  (void)loaded;
}
