/*
 * Both public functions clamp the requested size rather than reject it, then choose the view
 * scales. Geometry derives the shared fields from these. It leaves the aspect fields zero, so each
 * caller must fill them in afterwards.
 */
#include "view/frame_geometry.h"

#include <algorithm>
#include <cmath>

namespace {
// The fields that follow from the size and the two view scales.
FrameGeometry Geometry(int32_t width, int32_t height, float scaleX, float scaleY) {
  FrameGeometry g{};
  g.width = width;
  g.height = height;
  g.viewScaleX = scaleX;
  g.viewScaleY = scaleY;
  // Real halves: an odd width has its centre on a pixel, (W - 1) / 2.
  double halfWidth = width / 2.0;
  double halfHeight = height / 2.0;
  g.centreX = halfWidth - 0.5;
  g.centreY = halfHeight - 0.5;
  g.screenMinX = -0x8000;
  g.screenMinY = -0x8000;
  // Pixel centres lie on whole numbers, so the outer edge is half a pixel below the width: 320
  // gives 20938752, which is 319.5 in 16.16.
  g.screenMaxX = width * 65536 - 0x8000;
  g.screenMaxY = height * 65536 - 0x8000;
  g.invHalfWidth = 2.0 / width;
  g.invHalfHeight = 2.0 / height;
  g.frustumSlope = static_cast<float>(std::max({1.0, halfWidth / static_cast<double>(scaleX),
                                                halfHeight / static_cast<double>(scaleY)}));
  g.mipFactor = static_cast<double>(scaleX) / 160;
  // Rounding up keeps the limit a whole multiple of 256: a SizedFrame 1080 high has mipFactor
  // 718.2 / 160, about 4.49, and gets 5 * 256 = 1280.
  g.maxSurfaceExtent = ClassicSurfaceExtent * static_cast<int32_t>(std::ceil(g.mipFactor));
  return g;
}
}  // namespace

FrameGeometry ScaledFrame(int32_t n) {
  n = std::clamp(n, MinFrameScale, MaxFrameScale);
  FrameGeometry g = Geometry(320 * n, 200 * n, 160.0f * static_cast<float>(n),
                             133.0f * static_cast<float>(n));
  g.aspectWidth = 4;
  g.aspectHeight = 3;
  return g;
}

FrameGeometry SizedFrame(int32_t width, int32_t height) {
  width = std::clamp(width, MinFrameWidth, MaxFrameWidth);
  height = std::clamp(height, MinFrameHeight, MaxFrameHeight);
  float scale = static_cast<float>(133.0 * height / 200.0);
  FrameGeometry g = Geometry(width, height, scale, scale);
  g.aspectWidth = width;
  g.aspectHeight = height;
  return g;
}
