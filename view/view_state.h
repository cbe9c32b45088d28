// The camera basis and the view transform. SetupView rebuilds the one
// ViewState from the camera position and angles each frame; the other
// operations take world points and directions into view space and back.
//
// View space: x = 160 (offset . right), y = 133 (offset . up), z = offset .
// forward, where offset is the world point minus the camera position.
// Vectors given to RotateToWorld are in basis order: right, forward, up.
#pragma once

#include <cstdint>

// Unsigned 16-bit angles, 65536 per turn. With all zero the camera looks
// along +y with +x to its right; positive pitch looks down, positive roll
// lifts the right side, positive yaw turns right.
struct CameraAngles {
  uint16_t pitch;
  uint16_t roll;
  uint16_t yaw;
};

inline constexpr float ViewScaleX = 160.0f;
inline constexpr float ViewScaleY = 133.0f;

struct ViewState {
  float origin[3];
  double originWide[3];
  double axes[3][3];    // rows right, forward, up; unit length
  double matrix[3][3];  // rows right x 160, forward, up x 133
  int32_t screenMinX;   // 16.16 bounds of the screen's outer pixel edges
  int32_t screenMinY;
  int32_t screenMaxX;
  int32_t screenMaxY;
  double invHalfWidth;   // 1/160
  double invHalfHeight;  // 1/100
};

namespace view_detail {
extern ViewState viewState;
}

// The state of the most recent SetupView.
inline const ViewState& View() { return view_detail::viewState; }

// An angle in radians: a x 3.141592 x (1/32768), the product with the
// six-decimal constant formed first.
inline double AngleToRadians(uint16_t a) { return a * 3.141592 * (1.0 / 32768); }

void SetupView(const float position[3], const CameraAngles& angles);

// World point to view space (x, y, z); out may alias point.
void TransformPoint(float out[3], const float point[3]);

// World direction to view space (no translation); out may alias vector.
void RotateToView(float out[3], const float vector[3]);

// Basis-order vector (right, forward, up) to a world vector; out and in distinct.
void RotateToWorld(float out[3], const float in[3]);
// In place.
void RotateToWorld(float v[3]);

// Squared distance from the camera, for the mip level choice.
double DistanceSquaredToViewer(const float point[3]);
