// Axis-aligned texture axes and the viewer's rounding of light extents.
#include "tools/mkmap/surface_axes.h"

#include <cmath>

#include "common/fixed.h"

namespace {
int32_t GridCeil(float high) { return WrapMul(16, ToNearestInt(std::ceil(static_cast<double>(high) * 0.0625))); }

int32_t GridFloor(float low) { return ToNearestInt(static_cast<double>(low)) & ~15; }
}  // namespace

SurfaceInfo AxisSurfaceInfo(int axis, int32_t textureIndex) {
  SurfaceInfo info{};
  if (axis == 2) {
    info.sAxis[0] = 1;
    info.tAxis[1] = -1;
  } else {
    info.sAxis[axis == 0 ? 1 : 0] = 1;
    info.tAxis[2] = -1;
  }
  info.textureIndex = textureIndex;
  return info;
}

LightExtents ComputeLightExtents(const std::vector<std::array<float, 3>>& outline, const SurfaceInfo& info) {
  float uLow = 0, uHigh = 0, vLow = 0, vHigh = 0;
  for (size_t i = 0; i < outline.size(); ++i) {
    double px = outline[i][0], py = outline[i][1], pz = outline[i][2];
    float u = static_cast<float>(((py * info.sAxis[1] + px * info.sAxis[0]) + pz * info.sAxis[2]) + info.sOffset);
    float v = static_cast<float>(((py * info.tAxis[1] + px * info.tAxis[0]) + pz * info.tAxis[2]) + info.tOffset);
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
  return LightExtents{GridFloor(uLow), GridFloor(vLow), GridCeil(uHigh), GridCeil(vHigh)};
}
