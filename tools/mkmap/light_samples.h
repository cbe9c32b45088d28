// Light samples of the faces: one per 16 texels over each face's light
// extents, from the point lights (linear falloff with distance, scaled by the
// cosine of the angle of incidence, blocked by solid space) and never below
// the ambient level. 255 is the brightest sample.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/mkmap/cell_grid.h"
#include "tools/mkmap/face_rects.h"
#include "tools/mkmap/layout.h"
#include "tools/mkmap/surface_axes.h"

// The sample level of every face built without light tracing: colour-map
// row 31, where textures show their own colours.
inline constexpr uint8_t FlatLightLevel = 131;

struct FaceLight {
  std::vector<uint8_t> data;          // all faces' samples, each block padded to 4 bytes
  std::vector<int32_t> offsets;       // per face; -1 for a face without samples
};

// A face as the light sees it: an axis-aligned rectangle on the plane
// axis = position, open towards `side` (0: +axis), spanning min..max on the
// axes FaceAxisU(axis) and FaceAxisV(axis).
struct LitFace {
  int axis;
  int32_t position;
  int side;
  int32_t min[2];
  int32_t max[2];
  bool lit;  // false: the face has no light samples (sky, liquids)
};

LitFace WorldLitFace(const CellGrid& grid, const FaceRect& rect, bool lit);

// extents and infos are per face (the viewer's extents of each outline).
// The faces are lit on `threads` threads; progress (if set) is called on the
// calling thread now and then with the faces done.
FaceLight ComputeFaceLight(const Layout& layout, const CellGrid& grid, const std::vector<LitFace>& faces,
                           const std::vector<LightExtents>& extents, const std::vector<SurfaceInfo>& infos,
                           bool traceLights, int threads,
                           const std::function<void(int64_t done, int64_t total)>& progress);
