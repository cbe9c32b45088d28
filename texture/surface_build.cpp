/*
 * Builds a face's lit texels by tiling its texture level and shading each texel through the colour
 * map with interpolated light. BuildSurface turns the extents and mip into starting texture
 * coordinates and a SurfaceBuildValues, then picks the block-size instance of BuildBlocks, which
 * calls BuildBlock for each block, left to right and top to bottom. That order matters:
 * BuildBlocks advances the shared lightCursor as it goes, and BuildBlock takes its four corner
 * samples from it. The remaining functions give callers the extents, sample count and texture
 * level they need beforehand.
 */
#include "texture/surface_build.h"

#include "common/fixed.h"

namespace {
// x mod m in 0 .. m - 1, for any sign of x.
int32_t Modulo(int32_t x, int32_t m) {
  // The remainder takes the sign of x, so a negative start needs m added: -5 with m = 64 gives -5,
  // then 59.
  int32_t r = x % m;
  return r < 0 ? r + m : r;
}

// The samples a face without light reads, all 0: the cursor stays on them.
const uint8_t darkSamples[2] = {};
}  // namespace

FaceExtents FaceExtentsOf(const MapData& map, int32_t face) {
  const MapFace& f = map.faces[face];
  const float* points[MaxFaceEdges];
  // The clamp keeps the writes inside points; edges past MaxFaceEdges do not count towards the
  // extents.
  int32_t count = f.edgeRefCount < MaxFaceEdges ? f.edgeRefCount : MaxFaceEdges;
  for (int32_t i = 0; i < count; ++i) {
    points[i] = map.vertices[EdgeRefVertex(map, map.edgeList[f.firstEdgeRef + i])].point;
  }
  return OutlineExtents(points, count, map.surfaceInfos[f.surfaceInfoIndex]);
}

int64_t LightSampleCount(const FaceExtents& extents) {
  // Extents of 32 by 16 texels give 3 x 2 = 6 samples, since both ends carry one. The product is
  // taken in 64 bits so that large extents cannot overflow it.
  int64_t width = WrapSub(extents.uMax, extents.uMin);
  int64_t height = WrapSub(extents.vMax, extents.vMin);
  return ((width >> 4) + 1) * ((height >> 4) + 1);
}

void SelectTextureMip(const MapData& map, TextureView* view, int32_t textureIndex, int32_t mip) {
  MipTextureHead head = ReadMipTextureHead(map, textureIndex);
  const uint8_t* texture = map.textureData.data() + TextureOffset(map, textureIndex);
  // Texels are only ever read through a view; the pointer is not const
  // because lit surfaces share the record.
  view->texels = const_cast<uint8_t*>(texture + head.levelOffsets[mip]);
  view->width = static_cast<int32_t>(head.width >> mip);
  view->height = static_cast<int32_t>(head.height >> mip);
}

namespace {
// One block of N x N texels (N = blockSize), with the loops unrolled for the
// level and the texture's wrap tested once per row.
template <int32_t N>
void BuildBlock(uint8_t* destination, const TextureView& texture, int32_t textureColumn,
                int32_t textureRow, const SurfaceBuildValues& values) {
  const uint8_t* colourMap = values.colourMap;
  const int32_t shift = values.lightShift;
  int32_t row = textureRow;
  const uint8_t* source = texture.texels + row * texture.width;
  const uint8_t* light = values.lightCursor;
  // Light is inverted and held in 16.16, so brighter samples select lower colour map rows: after
  // the >> 18 below, sample 255 gives row 0 and sample 0 gives row 63.
  int32_t tl = (255 - light[0]) << 16;
  int32_t tr = (255 - light[1]) << 16;
  int32_t bl = (255 - light[values.lightRowLength]) << 16;
  int32_t br = (255 - light[values.lightRowLength + 1]) << 16;
  // Dividing by N as a shift is exact: the corners have 16 zero low bits, and this shift and the
  // one per row use up at most 4 each. The interpolated light therefore stays between its corners
  // and the row within 0 to 63.
  int32_t leftStep = (bl - tl) >> shift;
  int32_t rightStep = (br - tr) >> shift;
  int32_t left = tl;
  int32_t right = tr;
  const bool inside = textureColumn + N <= texture.width;
  for (int32_t y = 0; y < N; ++y) {
    int32_t l = left;
    int32_t step = (right - left) >> shift;
    if (inside) {
      const uint8_t* texels = source + textureColumn;
#pragma GCC unroll 16
      for (int32_t x = 0; x < N; ++x) {
        destination[x] = colourMap[(l >> 18) * 256 + texels[x]];
        l += step;
      }
    } else {
      // The column may wrap several times in one row, as when a texture 8 texels wide fills a
      // block of 16.
      int32_t column = textureColumn;
      for (int32_t x = 0; x < N; ++x) {
        destination[x] = colourMap[(l >> 18) * 256 + source[column]];
        l += step;
        if (++column == texture.width) column = 0;
      }
    }
    destination += values.surfaceRowWidth;
    left += leftStep;
    right += rightStep;
    // The row index and source pointer must wrap together, or reads would run past the level.
    if (++row == texture.height) {
      row = 0;
      source = texture.texels;
    } else {
      source += texture.width;
    }
  }
}

}  // namespace

void BuildSurfaceBlock(uint8_t* destination, const TextureView& texture, int32_t textureColumn,
                       int32_t textureRow, const SurfaceBuildValues& values) {
  switch (values.blockSize) {  // 16 >> mip
    case 16: BuildBlock<16>(destination, texture, textureColumn, textureRow, values); break;
    case 8: BuildBlock<8>(destination, texture, textureColumn, textureRow, values); break;
    case 4: BuildBlock<4>(destination, texture, textureColumn, textureRow, values); break;
    case 2: BuildBlock<2>(destination, texture, textureColumn, textureRow, values); break;
    default: break;
  }
}

namespace {
// The blocks of the surface, row of blocks by row of blocks.
template <int32_t N>
void BuildBlocks(const TextureView& surface, const TextureView& texture, int32_t firstColumn,
                 int32_t textureRow, SurfaceBuildValues& values) {
  // A texture at least a block wide (high) wraps by one subtraction; the
  // true modulo below serves narrower and lower ones too.
  const bool wideEnough = texture.width >= N;
  const bool highEnough = texture.height >= N;
  // Whole blocks are written, so the surface's width and height must be multiples of N.
  for (int32_t by = 0; by < surface.height; by += N) {
    int32_t textureColumn = firstColumn;
    uint8_t* destination = surface.texels + by * surface.width;
    for (int32_t bx = 0; bx < surface.width; bx += N) {
      BuildBlock<N>(destination + bx, texture, textureColumn, textureRow, values);
      textureColumn += N;
      if (wideEnough) {
        if (textureColumn >= texture.width) textureColumn -= texture.width;
      } else {
        textureColumn %= texture.width;
      }
      values.lightCursor += values.lightStep;
    }
    // A row of blocks has one more sample than blocks, so one extra step reaches the next row of
    // samples: 4 blocks read 5 samples, and 4 + 1 steps pass them.
    values.lightCursor += values.lightStep;
    textureRow += N;
    if (highEnough) {
      if (textureRow >= texture.height) textureRow -= texture.height;
    } else {
      textureRow %= texture.height;
    }
  }
}
}  // namespace

void BuildSurface(const MapData& map, const uint8_t* colourMap, const TextureView& surface,
                  const TextureView& texture, int32_t face, int32_t mip, const FaceExtents& extents) {
  SurfaceBuildValues values;
  values.blockSize = 16 >> mip;
  values.lightShift = 4 - mip;
  // Counted in level-0 texels, so the sample grid is the same at every mip.
  values.lightRowLength = (WrapSub(extents.uMax, extents.uMin) >> 4) + 1;
  values.surfaceRowWidth = surface.width;
  values.colourMap = colourMap;
  int32_t uStart = extents.uMin >> mip;
  int32_t vStart = extents.vMin >> mip;
  int32_t lightOffset = map.faces[face].lightOffset;
  if (lightOffset == -1) {
    values.lightCursor = darkSamples;
    // With no row length the bottom corners reuse the top two samples, so two zeros are enough for
    // the whole surface.
    values.lightRowLength = 0;
    values.lightStep = 0;
  } else {
    // The sample range is not checked here; GetSurface compares it with the light data's size
    // before building.
    values.lightCursor = map.lightData.data() + lightOffset;
  }
  int32_t textureRow = Modulo(vStart, texture.height);
  int32_t firstColumn = Modulo(uStart, texture.width);
  // The block size chosen here must agree with blockSize and lightShift above, since the steps
  // divide by 1 << lightShift.
  switch (mip) {
    case 0: BuildBlocks<16>(surface, texture, firstColumn, textureRow, values); break;
    case 1: BuildBlocks<8>(surface, texture, firstColumn, textureRow, values); break;
    case 2: BuildBlocks<4>(surface, texture, firstColumn, textureRow, values); break;
    default: BuildBlocks<2>(surface, texture, firstColumn, textureRow, values); break;
  }
}
