// The texture-space extent of a face: the rectangle, in level-0 texels and on
// the 16-texel light grid, that its lit surface covers. The loader uses it to
// check that a face's light samples lie inside the light data; surface
// building uses it for the surface's size, origin and light layout.
#pragma once

#include <cstdint>

struct SurfaceInfo;

struct FaceExtents {
  int32_t uMin;
  int32_t vMin;
  int32_t uMax;
  int32_t vMax;
};

// The extents of an outline of `count` points (x, y, z each), in outline
// order, under the texture mapping of `info`.
FaceExtents OutlineExtents(const float* const* points, int32_t count, const SurfaceInfo& info);

// Computes the extents of face `face` (a face with at least one edge).
void ComputeFaceExtents(int32_t face, int32_t* uMin, int32_t* vMin, int32_t* uMax, int32_t* vMax);

inline FaceExtents ComputeFaceExtents(int32_t face) {
  FaceExtents e;
  ComputeFaceExtents(face, &e.uMin, &e.vMin, &e.uMax, &e.vMax);
  return e;
}
