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
#include "map/map_data.h"
#include "texture/span.h"

// The extents of a face of the map (a face with at least one edge).
FaceExtents FaceExtentsOf(const MapData& map, int32_t face);

// Light samples the surface of these extents reads: ((uMax - uMin) / 16 + 1)
// x ((vMax - vMin) / 16 + 1), from the face's light offset.
int64_t LightSampleCount(const FaceExtents& extents);

// Level mip (0 to 3) of texture textureIndex.
void SelectTextureMip(const MapData& map, TextureView* view, int32_t textureIndex, int32_t mip);

// Writes every texel of surface (width and height already set) from level
// mip of the face's texture and the face's light samples, through the colour
// map (64 rows of 256). A face without light samples is built as if every
// sample were 0.
void BuildSurface(const MapData& map, const uint8_t* colourMap, const TextureView& surface,
                  const TextureView& texture, int32_t face, int32_t mip, const FaceExtents& extents);

// The build values of the surface being built, set by BuildSurface.
struct SurfaceBuildValues {
  const uint8_t* lightCursor;  // the sample at the current block's top-left corner
  int32_t blockSize;           // 16 >> mip
  int32_t surfaceRowWidth;
  int32_t lightRowLength;  // samples per row; 0 for a face without samples
  int32_t lightShift;      // 4 - mip
  const uint8_t* colourMap;
  int32_t lightStep = 1;  // samples the cursor moves per block: 0 for a face without samples
};

// Writes one block of blockSize x blockSize texels at destination (blockSize
// 16, 8, 4 or 2), starting from texel (textureColumn, textureRow) of the
// texture's level.
void BuildSurfaceBlock(uint8_t* destination, const TextureView& texture, int32_t textureColumn,
                       int32_t textureRow, const SurfaceBuildValues& values);
