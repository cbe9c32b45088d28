// Lit surface building: a face's texture repeated over its extent at one mip
// level, with the face's light samples applied through the colour map, one
// final colour index per texel.
//
// The light samples lie on a grid of 16 level-0 texels that includes both
// ends of the extent: ((uMax - uMin) / 16 + 1) samples per row, rows from
// vMin down. The surface is built in square blocks of 16 >> mip texels, each
// lit bilinearly from its four corner samples.
#pragma once

#include <cstdint>

#include "map/face_extents.h"
#include "texture/span.h"

// Level mip (0 to 3) of texture textureIndex.
void SelectTextureMip(TextureView* view, int32_t textureIndex, int32_t mip);

// Writes every texel of surface (width and height already set) from level
// mip of the face's texture and the face's light samples.
void BuildSurface(const TextureView& surface, const TextureView& texture, int32_t face, int32_t mip,
                  const FaceExtents& extents);

// The build values of the surface being built, set by BuildSurface.
struct SurfaceBuildValues {
  const uint8_t* lightCursor;  // the sample at the current block's top-left corner
  int32_t blockSize;           // 16 >> mip
  int32_t surfaceRowWidth;
  int32_t lightRowLength;  // samples per row
  int32_t lightShift;      // 4 - mip
};

// Writes one block of blockSize x blockSize texels at destination (blockSize
// 16, 8, 4 or 2), starting from texel (textureColumn, textureRow) of the
// texture's level.
void BuildSurfaceBlock(uint8_t* destination, const TextureView& texture, int32_t textureColumn,
                       int32_t textureRow, const SurfaceBuildValues& values);
