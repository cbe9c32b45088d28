// The depth of a face's pixels, for frames that draw brush models: 1/z (z
// the depth along the view direction) is affine in the screen position on
// a plane, so each face gets three values from its plane and the view,
// and a pixel's 1/z is (y perY + base) + x perX, in double, stored as f32.
// The world's faces write it; a brush model's faces are drawn only where
// they are at least as near as what the frame holds there, and write it
// where they are drawn. Coplanar faces get the same values, whichever side
// their plane faces, so the model's face shows at equal depth.
#pragma once

#include <cstdint>

#include "map/map_data.h"
#include "view/frame_geometry.h"
#include "view/scan.h"
#include "view/view_state.h"

struct DepthPlane {
  double perX;
  double perY;
  double base;
};

// The plane's 1/z in the frame; all zero when the camera lies on the plane
// (a face of it covers no pixel).
DepthPlane FaceDepthPlane(const MapPlane& plane, const ViewState& view, const FrameGeometry& frame);

// 1/z of pixel x of a row whose (y perY + base) is rowBase.
inline float DepthAt(const DepthPlane& plane, double rowBase, int32_t x) {
  return static_cast<float>(rowBase + x * plane.perX);
}
inline double DepthRowBase(const DepthPlane& plane, int32_t y) { return y * plane.perY + plane.base; }

// Where 1/z is kept: row r at values + r x pitch.
struct DepthTarget {
  float* values;
  int32_t pitch;
};

// Writes the 1/z of every pixel of the spans.
void WriteSpanDepths(const DepthTarget& depth, const DepthPlane& plane, const SpanRow* spans,
                     int32_t count);

// For the spans just drawn over pixels whose earlier values are in saved
// (the spans' pixels one after another): keeps each pixel whose 1/z is at
// least the one held, and writes its 1/z; puts the earlier pixel back
// everywhere else.
void KeepNearerPixels(uint8_t* pixels, int32_t pitch, const DepthTarget& depth, const DepthPlane& plane,
                      const SpanRow* spans, int32_t count, const uint8_t* saved);
