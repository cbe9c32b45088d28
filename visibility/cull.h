// Frustum culling of the node tree. The frustum is four side planes through
// the camera, a square pyramid of 90 degrees across and up and down (looser
// than the screen vertically); there is no near or far plane.
//
// CullTree marks every node with a potentially visible leaf below it, then
// unmarks nodes whose boxes lie wholly outside the frustum and marks for
// drawing the faces of the visible leaves inside it.
#pragma once

#include <cstdint>

#include "map/map_data.h"

// A plane of the frustum: p is inside when normal . p >= distance.
using FrustumPlane = MapPlane;

inline constexpr int FrustumPlaneCount = 4;

// P's normal is the view-space normal (x right, y up, z forward) turned into
// world space; its distance is that normal dotted with the camera position.
void MakeFrustumPlane(FrustumPlane* plane, float x, float y, float z);

// The four planes of the current view: right, left, lower and upper boundary.
void SetupFrustum(FrustumPlane planes[FrustumPlaneCount]);

void CullTree(const float position[3], const FrustumPlane planes[FrustumPlaneCount]);

// What RenderFrame does before culling, kept while the camera stays in one
// leaf: MarkVisibleLeaves (every leaf visible when there is no row), then the
// node marks of MarkVisibleNodes. Returns 1 when the view leaf has a row.
int32_t MarkVisibleSet(const float position[3]);

// CullTree after MarkVisibleSet: unmarks the nodes outside the frustum and
// marks the faces of the visible leaves inside it.
void CullVisibleSet(const float position[3], const FrustumPlane planes[FrustumPlaneCount]);

// Non-zero when a potentially visible leaf lies at or below the reference.
int32_t MarkVisibleNodes(int32_t child);

// The culling pass below the reference, with the frustum that CullTree or
// CullVisibleSet prepared for its box tests.
void CullMarkedNodes(int32_t child);

// 1 when the box reaches the plane's inner side.
int32_t BoxPassesPlane(const int16_t boxMin[3], const int16_t boxMax[3], const FrustumPlane& plane);

int32_t NodeInFrustum(const MapNode& node, const FrustumPlane planes[FrustumPlaneCount]);
int32_t LeafInFrustum(const MapLeaf& leaf, const FrustumPlane planes[FrustumPlaneCount]);

// The view point and frustum of the traversal under way (set by CullTree
// and DrawTree).
struct TraversalState {
  const float* currentViewPoint = nullptr;
  const FrustumPlane* currentFrustum = nullptr;
};
TraversalState& Traversal();

// Box-against-plane tests made since the count was last cleared.
int64_t& BoxTestCount();
