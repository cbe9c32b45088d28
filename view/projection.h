// ViewVertex, the working record of a polygon vertex on its way to the
// screen, and its projection to 16.16 screen coordinates with a clip code.
#pragma once

#include <cstdint>

#include "view/view_state.h"

// ClipCode bits: the screen sides a vertex lies beyond.
enum ClipCode : uint8_t {
  ClipLeft = 1,
  ClipRight = 2,
  ClipTop = 4,
  ClipBottom = 8,
  ClipBehind = 16,  // at or behind the eye
};

struct ViewVertex {
  float x;  // viewScaleX (offset . right)
  float y;  // viewScaleY (offset . up), positive upward
  float z;  // depth
  uint8_t clipCode;
  int32_t screenX;  // 16.16, columns grow to the right
  int32_t screenY;  // 16.16, rows grow downward
};

inline constexpr float MinProjectDepth = 0.01f;
inline constexpr float ScreenTestDepth = 16.0f;

// TransformPoint into v, then ProjectVertex and ClassifyVertex. The screen
// centre (159.5, 99.5 in the classic frame) and bounds are the view's.
void PrepareVertex(const ViewState& view, ViewVertex* v, const float point[3]);

// ProjectVertex and ClassifyVertex for a vertex whose x, y, z are set.
void ReprojectVertex(const ViewState& view, ViewVertex* v);

// Screen coordinates of v. A vertex at or behind the eye keeps its old ones;
// one nearer than MinProjectDepth is projected as if at that depth.
void ProjectVertex(const ViewState& view, ViewVertex* v);

// The clip code of v: from its screen coordinates when it is at least
// ScreenTestDepth deep and they fit 16.16, from the view-space planes otherwise.
void ClassifyVertex(const ViewState& view, ViewVertex* v);
