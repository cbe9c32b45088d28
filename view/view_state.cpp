/*
 * Builds the camera's rotation from its angles and uses it to carry points and directions between
 * world and view space. SetupView has to fill the ViewState first; it keeps the basis twice, as
 * unit rows in axes and as rows scaled for projection in matrix. TransformPoint and RotateToView
 * go through the scaled rows, RotateToWorld through the unit ones.
 */
#include "view/view_state.h"

#include "view/angle_table.h"

namespace {
// p' = cos t p + sin t q, q' = -sin t p + cos t q on components (ip, iq).
void RotatePair(double v[3], int ip, int iq, uint16_t angle) {
  double s = AngleSine(angle);
  double c = AngleCosine(angle);
  double p = v[ip];
  double q = v[iq];
  v[ip] = c * p + s * q;
  v[iq] = -s * p + c * q;
}

// Roll is applied first and yaw last; another order gives another camera. With yaw 16384, a
// quarter turn, and the others 0, the forward row (0, 1, 0) becomes about (1, 0, 0).
void ApplyCameraAngles(double row[3], const CameraAngles& angles) {
  RotatePair(row, 2, 0, angles.roll);   // about y
  RotatePair(row, 1, 2, angles.pitch);  // about x
  RotatePair(row, 0, 1, angles.yaw);    // about z
}

// Row i of the matrix dotted with d: (d0 m0 + d1 m1) + d2 m2, stored as f32.
float RowDot(const double row[3], const float d[3]) {
  return static_cast<float>((row[0] * d[0] + row[1] * d[1]) + row[2] * d[2]);
}

void ToView(const ViewState& state, float out[3], const float d[3]) {
  float x = RowDot(state.matrix[0], d);
  float z = RowDot(state.matrix[1], d);
  // Row 2 is up, but view y is stored second, ahead of the depth.
  float y = RowDot(state.matrix[2], d);
  out[0] = x;
  out[1] = y;
  out[2] = z;
}
}  // namespace

void SetupView(ViewState* view, const FrameGeometry& frame, const float position[3],
               const CameraAngles& angles) {
  ViewState& state = *view;
  for (int i = 0; i < 3; ++i) state.origin[i] = position[i];
  state.screenMinX = frame.screenMinX;
  state.screenMaxX = frame.screenMaxX;
  state.screenMinY = frame.screenMinY;
  state.screenMaxY = frame.screenMaxY;
  state.invHalfWidth = frame.invHalfWidth;
  state.invHalfHeight = frame.invHalfHeight;
  state.centreX = frame.centreX;
  state.centreY = frame.centreY;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) state.matrix[r][c] = 0;
    state.matrix[r][r] = 1.0;
  }
  for (int r = 0; r < 3; ++r) ApplyCameraAngles(state.matrix[r], angles);
  // Copied before the scaling below, or RotateToWorld would return stretched vectors.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) state.axes[r][c] = state.matrix[r][c];
  }
  for (int i = 0; i < 3; ++i) state.originWide[i] = position[i];
  for (int c = 0; c < 3; ++c) {
    state.matrix[0][c] *= frame.viewScaleX;
    state.matrix[2][c] *= frame.viewScaleY;
  }
}

void TransformPoint(const ViewState& state, float out[3], const float point[3]) {
  float d[3];
  for (int i = 0; i < 3; ++i) d[i] = static_cast<float>(point[i] - state.originWide[i]);
  ToView(state, out, d);
}

void RotateToView(const ViewState& state, float out[3], const float vector[3]) {
  float d[3] = {vector[0], vector[1], vector[2]};
  ToView(state, out, d);
}

// Multiplies by the transpose, which undoes a rotation. It does not reverse RotateToView directly:
// that output is scaled and has up before forward.
void RotateToWorld(const ViewState& state, float out[3], const float in[3]) {
  for (int k = 0; k < 3; ++k) {
    out[k] = static_cast<float>((in[1] * state.axes[1][k] + in[0] * state.axes[0][k]) +
                                in[2] * state.axes[2][k]);
  }
}

void RotateToWorld(const ViewState& state, float v[3]) {
  float in[3] = {v[0], v[1], v[2]};
  RotateToWorld(state, v, in);
}

// Uses world offsets without the view scales: an offset of (3, 4, 0) gives 25.
double DistanceSquaredToViewer(const ViewState& state, const float point[3]) {
  float d[3];
  for (int i = 0; i < 3; ++i) d[i] = static_cast<float>(static_cast<double>(point[i]) - state.origin[i]);
  return (static_cast<double>(d[1]) * d[1] + static_cast<double>(d[0]) * d[0]) +
         static_cast<double>(d[2]) * d[2];
}
