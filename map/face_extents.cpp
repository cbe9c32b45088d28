/*
 * Projects a face's corners onto its texture axes and widens the resulting range to multiples of
 * 16. ComputeFaceExtents collects the corner points from the loaded map, and OutlineExtents does
 * the arithmetic on any list of points.
 */
#include "map/face_extents.h"

#include <cmath>

#include "common/fixed.h"
#include "map/map_data.h"

namespace {
// 16 x ceil(high / 16): the largest coordinate rounded up to the grid.
int32_t GridCeil(float high) {
  // A high of 17 gives ceil(1.0625) = 2, hence 32.
  return WrapMul(16, ToNearestInt(std::ceil(static_cast<double>(high) * 0.0625)));
}

// The nearest integer to low, moved down to a multiple of 16. The rounding to
// the nearest integer comes first: 15.7 gives 16, not 0.
int32_t GridFloor(float low) { return ToNearestInt(static_cast<double>(low)) & ~15; }
}  // namespace

FaceExtents OutlineExtents(const float* const* points, int32_t count, const SurfaceInfo& info) {
  float uLow = 0, uHigh = 0, vLow = 0, vHigh = 0;
  for (int32_t i = 0; i < count; ++i) {
    const float* p = points[i];
    double px = p[0], py = p[1], pz = p[2];
    // The sum is formed in double and narrowed to float once; regrouping the terms could change
    // the last bit and so move a grid edge.
    float u = static_cast<float>(((py * info.sAxis[1] + px * info.sAxis[0]) + pz * info.sAxis[2]) +
                                 info.sOffset);
    float v = static_cast<float>(((py * info.tAxis[1] + px * info.tAxis[0]) + pz * info.tAxis[2]) +
                                 info.tOffset);
    // Seeding both ends from the first point is what lets the tests below use else.
    if (i == 0) {
      uLow = uHigh = u;
      vLow = vHigh = v;
      continue;
    }
    if (u < uLow) {
      uLow = u;
    } else if (u > uHigh) {
      uHigh = u;
    }
    if (v < vLow) {
      vLow = v;
    } else if (v > vHigh) {
      vHigh = v;
    }
  }
  // A u range of 15.2 to 40.5 becomes 0 to 48.
  return {GridFloor(uLow), GridFloor(vLow), GridCeil(uHigh), GridCeil(vHigh)};
}

void ComputeFaceExtents(int32_t face, int32_t* uMin, int32_t* vMin, int32_t* uMax, int32_t* vMax) {
  const MapData& map = Map();
  const MapFace& f = map.faces[face];
  const float* points[MaxFaceEdges];
  // The cap keeps the loop within points; corners beyond it are left out.
  int32_t count = f.edgeRefCount < MaxFaceEdges ? f.edgeRefCount : MaxFaceEdges;
  for (int32_t i = 0; i < count; ++i) {
    points[i] = map.vertices[EdgeRefVertex(map, map.edgeList[f.firstEdgeRef + i])].point;
  }
  FaceExtents e = OutlineExtents(points, count, map.surfaceInfos[f.surfaceInfoIndex]);
  *uMin = e.uMin;
  *vMin = e.vMin;
  *uMax = e.uMax;
  *vMax = e.vMax;
}
