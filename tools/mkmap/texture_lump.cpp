// Writes the texture directory and the MipTexture records: level k averages
// 2^k x 2^k texels of the drawing before it is matched to the palette.
#include "tools/mkmap/texture_lump.h"

#include <cstring>
#include <unordered_map>

#include "map/map_data.h"
#include "tools/mkmap/texture_art.h"
#include "tools/mkmap/texture_names.h"
#include "tools/mkpalette/palette.h"

namespace {
void AppendU32(std::vector<uint8_t>* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Colours already matched to the palette: textures repeat few colours.
using NearestCache = std::unordered_map<uint32_t, uint8_t>;

// The palette indices of one mip level. In a texture with see-through
// texels, a block of the level is see-through when more than half of its
// texels are, and otherwise the average of its other texels.
std::vector<uint8_t> MipLevel(const RgbImage& image, int level, const std::vector<uint8_t>& palette,
                              NearestCache* nearest) {
  int n = 1 << level;
  int width = image.width >> level, height = image.height >> level;
  bool masked = !image.seeThrough.empty();
  std::vector<uint8_t> texels;
  texels.reserve(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int sum[3] = {0, 0, 0};
      int count = 0;
      for (int dy = 0; dy < n; ++dy) {
        for (int dx = 0; dx < n; ++dx) {
          size_t at = static_cast<size_t>(y * n + dy) * image.width + (x * n + dx);
          if (masked && image.seeThrough[at]) continue;
          const uint8_t* p = &image.rgb[3 * at];
          for (int c = 0; c < 3; ++c) sum[c] += p[c];
          ++count;
        }
      }
      if (masked && 2 * count < n * n) {
        texels.push_back(0);
        continue;
      }
      int rgb[3];
      for (int c = 0; c < 3; ++c) rgb[c] = (sum[c] + count / 2) / count;
      uint32_t key = static_cast<uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]) | (masked ? 1u << 24 : 0u);
      auto [it, inserted] = nearest->emplace(key, 0);
      if (inserted) {
        it->second = static_cast<uint8_t>(masked ? NearestPaletteIndex(palette, rgb[0], rgb[1], rgb[2], 1)
                                                 : NearestPaletteIndex(palette, rgb[0], rgb[1], rgb[2]));
      }
      texels.push_back(it->second);
    }
  }
  return texels;
}

std::vector<uint8_t> MipTextureRecord(int kind, const std::vector<uint8_t>& palette, NearestCache* nearest) {
  RgbImage image = DrawTexture(kind);
  MipTextureHead head{};
  std::strncpy(reinterpret_cast<char*>(head.name), TextureKindName(kind), sizeof head.name - 1);
  head.width = static_cast<uint32_t>(image.width);
  head.height = static_cast<uint32_t>(image.height);
  std::vector<uint8_t> levels;
  for (int level = 0; level < 4; ++level) {
    head.levelOffsets[level] = static_cast<uint32_t>(MipTextureHeadSize + levels.size());
    std::vector<uint8_t> texels = MipLevel(image, level, palette, nearest);
    levels.insert(levels.end(), texels.begin(), texels.end());
  }
  std::vector<uint8_t> record(MipTextureHeadSize);
  std::memcpy(record.data(), &head, sizeof head);
  record.insert(record.end(), levels.begin(), levels.end());
  return record;
}
}  // namespace

std::vector<uint8_t> BuildTextureLump(const std::vector<int>& kinds, const std::vector<uint8_t>& palette) {
  std::vector<uint8_t> lump;
  AppendU32(&lump, static_cast<uint32_t>(kinds.size()));
  std::vector<std::vector<uint8_t>> records;
  uint32_t offset = static_cast<uint32_t>(4 + 4 * kinds.size());
  NearestCache nearest;
  for (int kind : kinds) {
    records.push_back(MipTextureRecord(kind, palette, &nearest));
    AppendU32(&lump, offset);
    offset += static_cast<uint32_t>(records.back().size());
  }
  for (const std::vector<uint8_t>& record : records) lump.insert(lump.end(), record.begin(), record.end());
  return lump;
}
