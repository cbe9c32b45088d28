// The frame's size and everything that follows from it: the view scales, the
// screen centre and bounds, the half-extents that turn the screen edges into
// view-space planes, the slope of the culling frustum's sides, the mip
// factor and the largest lit surface. One value, made from the size; at
// 320 x 200 (scale 1) every field is the classic constant to the bit.
//
// Two ways to choose a size:
//  - scale N (1..12): 320 N x 200 N, view scales 160 N and 133 N, shown at 4:3;
//  - size W x H (64..7680 x 64..4320): square pixels, both view scales
//    133 H / 200 (in double, rounded once to f32), shown at W:H. The vertical
//    field of view is the classic one; a wider frame sees more at the sides.
#pragma once

#include <cstdint>

inline constexpr int32_t MinFrameScale = 1;
inline constexpr int32_t MaxFrameScale = 12;
inline constexpr int32_t MinFrameWidth = 64;
inline constexpr int32_t MaxFrameWidth = 7680;
inline constexpr int32_t MinFrameHeight = 64;
inline constexpr int32_t MaxFrameHeight = 4320;
// The light grid's and the classic surface limit's unit.
inline constexpr int32_t ClassicSurfaceExtent = 256;

struct FrameGeometry {
  int32_t width;
  int32_t height;
  float viewScaleX;  // view x = viewScaleX (offset . right)
  float viewScaleY;  // view y = viewScaleY (offset . up)
  double centreX;    // width / 2 - 0.5: where view x = 0 lands, in pixels
  double centreY;
  int32_t screenMinX;  // 16.16 outer edges of the edge pixels: -0.5 .. width - 0.5
  int32_t screenMinY;
  int32_t screenMaxX;
  int32_t screenMaxY;
  double invHalfWidth;   // 2 / width
  double invHalfHeight;  // 2 / height
  // The culling frustum's sides have view-space normals (-1, 0, t), (1, 0, t),
  // (0, 1, t), (0, -1, t) with t = max(1, (W / 2) / viewScaleX, (H / 2) /
  // viewScaleY): a square pyramid at least as wide as the screen both ways.
  float frustumSlope;
  double mipFactor;          // viewScaleX / 160: how much finer than the classic frame
  int32_t maxSurfaceExtent;  // 256 ceil(mipFactor): the largest lit surface either way
  int32_t aspectWidth;       // the proportions the frame is shown at
  int32_t aspectHeight;
};

// 320 n x 200 n; n from MinFrameScale to MaxFrameScale.
FrameGeometry ScaledFrame(int32_t n);

// width x height with square pixels, each within its limits.
FrameGeometry SizedFrame(int32_t width, int32_t height);

// The classic 320 x 200 frame.
inline FrameGeometry ClassicFrame() { return ScaledFrame(1); }

inline int64_t FramePixels(const FrameGeometry& frame) {
  return static_cast<int64_t>(frame.width) * frame.height;
}
