// The camera basis and the view transform. SetupView builds a ViewState from
// the frame's geometry and the camera position and angles; the other
// operations take world points and directions into view space and back.
//
// View space: x = viewScaleX (offset . right), y = viewScaleY (offset . up),
// z = offset . forward, where offset is the world point minus the camera
// position (160 and 133 in the classic frame). Vectors given to RotateToWorld
// are in basis order: right, forward, up.
#pragma once

#include <cstdint>

#include "view/frame_geometry.h"

// Unsigned 16-bit angles, 65536 per turn. With all zero the camera looks
// along +y with +x to its right; positive pitch looks down, positive roll
// lifts the right side, positive yaw turns right.
struct CameraAngles {
  uint16_t pitch;
  uint16_t roll;
  uint16_t yaw;
};

struct ViewState {
  float origin[3];
  double originWide[3];
  double axes[3][3];    // rows right, forward, up; unit length
  double matrix[3][3];  // rows right x viewScaleX, forward, up x viewScaleY
  int32_t screenMinX;   // 16.16 bounds of the screen's outer pixel edges
  int32_t screenMinY;
  int32_t screenMaxX;
  int32_t screenMaxY;
  double invHalfWidth;   // 2 / width (1/160 in the classic frame)
  double invHalfHeight;  // 2 / height (1/100)
  double centreX;        // where view x = 0 lands: 159.5 in the classic frame
  double centreY;        // 99.5
};

// An angle in radians: a x 3.141592 x (1/32768), the product with the
// six-decimal constant formed first.
inline double AngleToRadians(uint16_t a) { return a * 3.141592 * (1.0 / 32768); }

void SetupView(ViewState* view, const FrameGeometry& frame, const float position[3],
               const CameraAngles& angles);

// World point to view space (x, y, z); out may alias point.
void TransformPoint(const ViewState& view, float out[3], const float point[3]);

// World direction to view space (no translation); out may alias vector.
void RotateToView(const ViewState& view, float out[3], const float vector[3]);

// Basis-order vector (right, forward, up) to a world vector; out and in distinct.
void RotateToWorld(const ViewState& view, float out[3], const float in[3]);
// In place.
void RotateToWorld(const ViewState& view, float v[3]);

// Squared distance from the camera, for the mip level choice.
double DistanceSquaredToViewer(const ViewState& view, const float point[3]);
