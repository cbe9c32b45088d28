// ViewVertex, the working record of a polygon vertex on its way to the
// screen, and its projection to 16.16 screen coordinates with a clip code.
#pragma once

#include <cstdint>

// ClipCode bits: the screen sides a vertex lies beyond.
enum ClipCode : uint8_t {
  ClipLeft = 1,
  ClipRight = 2,
  ClipTop = 4,
  ClipBottom = 8,
  ClipBehind = 16,  // at or behind the eye
};

struct ViewVertex {
  float x;  // 160 (offset . right)
  float y;  // 133 (offset . up), positive upward
  float z;  // depth
  uint8_t clipCode;
  int32_t screenX;  // 16.16, columns grow to the right
  int32_t screenY;  // 16.16, rows grow downward
};

inline constexpr float MinProjectDepth = 0.01f;
inline constexpr float ScreenTestDepth = 16.0f;
inline constexpr float ScreenCentreX = 159.5f;
inline constexpr float ScreenCentreY = 99.5f;

// TransformPoint into v, then ProjectVertex and ClassifyVertex.
void PrepareVertex(ViewVertex* v, const float point[3]);

// ProjectVertex and ClassifyVertex for a vertex whose x, y, z are set.
void ReprojectVertex(ViewVertex* v);

// Screen coordinates of v. A vertex at or behind the eye keeps its old ones;
// one nearer than MinProjectDepth is projected as if at that depth.
void ProjectVertex(ViewVertex* v);

// The clip code of v: from its screen coordinates when it is at least
// ScreenTestDepth deep and they fit 16.16, from the view-space planes otherwise.
void ClassifyVertex(ViewVertex* v);
