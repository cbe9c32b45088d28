/*
 * Gives pixels of a face their 1/z and settles which face shows where two overlap. FaceDepthPlane
 * does the divisions once for a face and view, and both span functions then evaluate its result
 * pixel by pixel. WriteSpanDepths stores without comparing. KeepNearerPixels runs after the face
 * is drawn and undoes the pixels that lose, so the caller must have copied them beforehand.
 */
#include "texture/depth.h"

#include <cstddef>

DepthPlane FaceDepthPlane(const MapPlane& plane, const ViewState& view, const FrameGeometry& frame) {
  const float* n = plane.normal;
  auto dot = [n](const double* axis) {
    return (n[0] * axis[0] + n[1] * axis[1]) + n[2] * axis[2];
  };
  // The ray of pixel (x, y) is forward + ((x - centreX) / scaleX) right +
  // ((centreY - y) / scaleY) up: it meets the plane at depth
  // distance / (n . ray), with distance the plane's from the camera.
  const float* o = view.origin;
  // Widening before multiplying keeps the products exact.
  double distance = plane.distance - ((static_cast<double>(n[0]) * o[0] + static_cast<double>(n[1]) * o[1]) +
                                      static_cast<double>(n[2]) * o[2]);
  if (distance == 0) return {0, 0, 0};
  double right = dot(view.axes[0]) / frame.viewScaleX;
  double up = dot(view.axes[2]) / frame.viewScaleY;
  double forward = dot(view.axes[1]);
  // Facing a wall 64 units away squarely, right and up are 0 and forward is 1, giving 1/64 at
  // every pixel.
  return {right / distance, -up / distance, ((forward - frame.centreX * right) + frame.centreY * up) / distance};
}

void WriteSpanDepths(const DepthTarget& depth, const DepthPlane& plane, const SpanRow* spans,
                     int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const SpanRow& span = spans[i];
    float* row = depth.values + static_cast<ptrdiff_t>(span.row) * depth.pitch;
    const double rowBase = DepthRowBase(plane, span.row);
    for (int32_t x = span.firstX; x < span.endX; ++x) row[x] = DepthAt(plane, rowBase, x);
  }
}

void KeepNearerPixels(uint8_t* pixels, int32_t pitch, const DepthTarget& depth, const DepthPlane& plane,
                      const SpanRow* spans, int32_t count, const uint8_t* saved) {
  for (int32_t i = 0; i < count; ++i) {
    const SpanRow& span = spans[i];
    uint8_t* line = pixels + static_cast<ptrdiff_t>(span.row) * pitch;
    float* row = depth.values + static_cast<ptrdiff_t>(span.row) * depth.pitch;
    const double rowBase = DepthRowBase(plane, span.row);
    // saved advances on kept pixels too: after a first span of 3 pixels, the second starts at
    // saved[3].
    for (int32_t x = span.firstX; x < span.endX; ++x, ++saved) {
      float z = DepthAt(plane, rowBase, x);
      if (z >= row[x]) {
        row[x] = z;
      } else {
        line[x] = *saved;
      }
    }
  }
}
