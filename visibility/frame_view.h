// What one frame is drawn into and from: the target rows (and their depth,
// when brush models are drawn), the frame's size, the view, the camera
// position, the culling frustum, the frame's number and, on maps with sky,
// the view rays' directions.
// The renderer makes it at the start of a frame; from then on every part of
// the frame reads it and none changes it.
#pragma once

#include <cstdint>

#include "texture/depth.h"
#include "texture/span.h"
#include "view/view_state.h"
#include "visibility/cull.h"

struct FrameView {
  SpanTarget target;  // row r at target.pixels + r x target.pitch
  DepthTarget depth;  // 1/z per pixel on maps that draw brush models; values null otherwise
  int32_t width;
  int32_t height;
  const ViewState* view;
  float position[3];
  FrustumPlane frustum[FrustumPlaneCount];
  uint32_t number;  // frames the renderer drew before this one
  Gradients skyDirections;  // texture/sky.h; set when the map shows sky
};
