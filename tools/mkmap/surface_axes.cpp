// Axis-aligned texture axes and the viewer's rounding of light extents.
#include "tools/mkmap/surface_axes.h"

// Picks one signed world axis each for s and t from the plane's axis, leaving all else zero, and
// hands outlines with such axes to OutlineExtents for measuring.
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
  // Borrows pointers into outline instead of copying coordinates; they hold only while outline
  // lives unchanged.
  std::vector<const float*> points;
  for (const std::array<float, 3>& p : outline) points.push_back(p.data());
  return OutlineExtents(points.data(), static_cast<int32_t>(points.size()), info);
}
