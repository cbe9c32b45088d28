// Leaf location and the potentially visible set: finds the leaf holding the
// camera and decodes its run-length visibility row into VisibleLeafBits.
//
// A row covers leaves 1, 2, ... eight per byte: a non-zero byte is a data
// byte (bit j: leaf b + j visible), a zero byte and the count m after it
// stand for 8 m invisible leaves. The row ends when the next leaf number
// reaches the leaf count, or at the end of the visibility data.
#pragma once

#include <cstdint>

#include "map/map_data.h"
#include "visibility/frame_sets.h"

// 0 when the point is on or in front of the plane, 1 when behind.
int32_t PointPlaneSide(const float point[3], const MapPlane& plane);

// The leaf of model 0's tree that holds the point.
int32_t FindViewLeaf(const MapData& map, const float point[3]);

// True when the point lies in an open leaf inside the world model's box:
// not in leaf 0, not in a solid leaf, not outside the map.
bool InOpenSpace(const MapData& map, const float point[3]);

// Clears visibleLeafBits and decodes the view leaf's row into it. Returns 1
// for a decoded row, 0 when there is none (leaf 0, or a leaf without a row).
int32_t MarkVisibleLeaves(const MapData& map, FrameSets* sets, const float position[3]);

// Marks in markedFaceBits every face that the leaf lists.
void MarkLeafFaces(const MapData& map, FrameSets* sets, int32_t leaf);
