#include "texture/surface_build.h"

#include "common/fixed.h"
#include "map/map_data.h"
#include "texture/colour_map.h"

namespace {
// x mod m in 0 .. m - 1, for any sign of x.
int32_t Modulo(int32_t x, int32_t m) {
  int32_t r = x % m;
  return r < 0 ? r + m : r;
}

// Samples read for a face without light: all 0. Sized for the largest grid
// a surface reads (256 texels at level 3 span 2048 level-0 texels).
const uint8_t darkSamples[129 * 129] = {};
}  // namespace

void SelectTextureMip(TextureView* view, int32_t textureIndex, int32_t mip) {
  const MapData& map = Map();
  MipTextureHead head = ReadMipTextureHead(map, textureIndex);
  const uint8_t* texture = map.textureData.data() + TextureOffset(map, textureIndex);
  // Texels are only ever read through a view; the pointer is not const
  // because lit surfaces share the record.
  view->texels = const_cast<uint8_t*>(texture + head.levelOffsets[mip]);
  view->width = static_cast<int32_t>(head.width >> mip);
  view->height = static_cast<int32_t>(head.height >> mip);
}

void BuildSurfaceBlock(uint8_t* destination, const TextureView& texture, int32_t textureColumn,
                       int32_t textureRow, const SurfaceBuildValues& values) {
  const uint8_t* colourMap = ColourMap();
  int32_t n = values.blockSize;
  int32_t row = textureRow;
  const uint8_t* source = texture.texels + row * texture.width;
  const uint8_t* light = values.lightCursor;
  int32_t tl = (255 - light[0]) << 16;
  int32_t tr = (255 - light[1]) << 16;
  int32_t bl = (255 - light[values.lightRowLength]) << 16;
  int32_t br = (255 - light[values.lightRowLength + 1]) << 16;
  int32_t leftStep = (bl - tl) >> values.lightShift;
  int32_t rightStep = (br - tr) >> values.lightShift;
  int32_t left = tl;
  int32_t right = tr;
  for (int32_t y = 0; y < n; ++y) {
    int32_t column = textureColumn;
    int32_t l = left;
    int32_t step = (right - left) >> values.lightShift;
    if (column + n <= texture.width) {
      // The row stays inside the texture: no wrap to test.
      const uint8_t* texels = source + column;
      for (int32_t x = 0; x < n; ++x) {
        destination[x] = colourMap[(l >> 18) * 256 + texels[x]];
        l += step;
      }
      destination += n;
    } else {
      for (int32_t x = 0; x < n; ++x) {
        *destination++ = colourMap[(l >> 18) * 256 + source[column]];
        l += step;
        if (++column == texture.width) column = 0;
      }
    }
    destination += values.surfaceRowWidth - n;
    left += leftStep;
    right += rightStep;
    if (++row == texture.height) {
      row = 0;
      source = texture.texels;
    } else {
      source += texture.width;
    }
  }
}

void BuildSurface(const TextureView& surface, const TextureView& texture, int32_t face, int32_t mip,
                  const FaceExtents& extents) {
  const MapData& map = Map();
  SurfaceBuildValues values;
  values.blockSize = 16 >> mip;
  values.lightShift = 4 - mip;
  values.lightRowLength = (WrapSub(extents.uMax, extents.uMin) >> 4) + 1;
  values.surfaceRowWidth = surface.width;
  int32_t uStart = extents.uMin >> mip;
  int32_t vStart = extents.vMin >> mip;
  int32_t lightOffset = map.faces[face].lightOffset;
  values.lightCursor = lightOffset == -1 ? darkSamples : map.lightData.data() + lightOffset;
  // The wraps below reduce with a true modulo, so textures narrower or lower
  // than a block tile correctly too.
  int32_t textureRow = Modulo(vStart, texture.height);
  int32_t firstColumn = Modulo(uStart, texture.width);
  for (int32_t by = 0; by < surface.height; by += values.blockSize) {
    int32_t textureColumn = firstColumn;
    for (int32_t bx = 0; bx < surface.width; bx += values.blockSize) {
      BuildSurfaceBlock(surface.texels + by * surface.width + bx, texture, textureColumn, textureRow,
                        values);
      textureColumn = (textureColumn + values.blockSize) % texture.width;
      ++values.lightCursor;
    }
    ++values.lightCursor;
    textureRow = (textureRow + values.blockSize) % texture.height;
  }
}
