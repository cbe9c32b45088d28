// Frustum culling of the node tree. The frustum is four side planes through
// the camera, a square pyramid at least as wide as the screen both ways (90
// degrees across and up and down in the classic frame, looser than the
// screen vertically); there is no near or far plane.
//
// CullTree marks every node with a potentially visible leaf below it, then
// unmarks nodes whose boxes lie wholly outside the frustum and marks for
// drawing the faces of the visible leaves inside it.
#pragma once

#include <cstdint>

#include "map/map_data.h"
#include "view/view_state.h"
#include "visibility/frame_sets.h"

// A plane of the frustum: p is inside when normal . p >= distance.
using FrustumPlane = MapPlane;

inline constexpr int FrustumPlaneCount = 4;

// P's normal is the view-space normal (x right, y up, z forward) turned into
// world space; its distance is that normal dotted with the camera position.
void MakeFrustumPlane(const ViewState& view, FrustumPlane* plane, float x, float y, float z);

// The four planes of the view: right, left, lower and upper boundary, with
// view-space normals (-1, 0, t), (1, 0, t), (0, 1, t), (0, -1, t); t is the
// frame's frustumSlope (1 in the classic frame).
void SetupFrustum(const ViewState& view, float slope, FrustumPlane planes[FrustumPlaneCount]);

void CullTree(const MapData& map, FrameSets* sets, const FrustumPlane planes[FrustumPlaneCount]);

// What a frame does before culling, kept while the camera stays in one
// leaf: MarkVisibleLeaves (every leaf visible when there is no row), then the
// node marks of MarkVisibleNodes. Returns 1 when the view leaf has a row.
int32_t MarkVisibleSet(const MapData& map, FrameSets* sets, const float position[3]);

// CullTree after MarkVisibleSet: unmarks the nodes outside the frustum and
// marks the faces of the visible leaves inside it.
void CullVisibleSet(const MapData& map, FrameSets* sets, const FrustumPlane planes[FrustumPlaneCount]);

// Non-zero when a potentially visible leaf lies at or below the reference.
int32_t MarkVisibleNodes(const MapData& map, FrameSets* sets, int32_t child);

// 1 when the box reaches the plane's inner side.
int32_t BoxPassesPlane(const int16_t boxMin[3], const int16_t boxMax[3], const FrustumPlane& plane);

int32_t NodeInFrustum(const MapNode& node, const FrustumPlane planes[FrustumPlaneCount]);
int32_t LeafInFrustum(const MapLeaf& leaf, const FrustumPlane planes[FrustumPlaneCount]);
