// Texture axes of faces (aligned to the face's plane axis, as compiled maps
// have them) and the light extents the viewer derives from them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "map/face_extents.h"
#include "map/map_data.h"

// Surface info axes for a face on a plane of `axis`: floors and ceilings
// s = (1, 0, 0), t = (0, -1, 0); walls facing x s = (0, 1, 0), walls facing y
// s = (1, 0, 0), both t = (0, 0, -1). Offsets are 0.
SurfaceInfo AxisSurfaceInfo(int axis, int32_t textureIndex);

// The light extents the viewer computes for a face with this outline.
using LightExtents = FaceExtents;
LightExtents ComputeLightExtents(const std::vector<std::array<float, 3>>& outline, const SurfaceInfo& info);

// Light samples per row and rows of a face with these extents.
inline int32_t SampleColumns(const LightExtents& e) { return ((e.uMax - e.uMin) >> 4) + 1; }
inline int32_t SampleRows(const LightExtents& e) { return ((e.vMax - e.vMin) >> 4) + 1; }
