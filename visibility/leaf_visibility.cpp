/*
 * Walks the world model's plane tree to the leaf holding a point, then uses that leaf to tell open
 * space from solid or to expand its visibility row into bits. Results go into the caller's
 * FrameSets: MarkVisibleLeaves replaces the leaf bits, while MarkLeafFaces only adds face bits to
 * those already set.
 */
#include "visibility/leaf_visibility.h"

#include <algorithm>
#include <cmath>

#include "common/bitset.h"

int32_t PointPlaneSide(const float point[3], const MapPlane& plane) {
  double dot = (static_cast<double>(point[0]) * plane.normal[0] +
                static_cast<double>(point[1]) * plane.normal[1]) +
               static_cast<double>(point[2]) * plane.normal[2];
  return dot < static_cast<double>(plane.distance) ? 1 : 0;
}

int32_t FindViewLeaf(const MapData& map, const float point[3]) {
  int32_t n = map.models[0].rootNode;
  while (n >= 0) {
    const MapNode& node = map.nodes[n];
    n = node.children[PointPlaneSide(point, map.planes[node.planeIndex])];
  }
  // A leaf is stored as the complement of its number: -1 is leaf 0, -6 is leaf 5.
  return ~n;
}

bool InOpenSpace(const MapData& map, const float point[3]) {
  constexpr int32_t ContentsSolid = -2;
  // The world model's box (minimum, maximum), where the map gives one: the
  // outside of a map that leaks is an open leaf.
  const float* bounds = map.models[0].bounds;
  bool boxed = true;
  for (int i = 0; i < 3; ++i) boxed = boxed && bounds[i] < bounds[3 + i];
  for (int i = 0; i < 3 && boxed; ++i) {
    if (!(point[i] >= bounds[i] && point[i] <= bounds[3 + i])) return false;
  }
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(point[i])) return false;
  }
  int32_t leaf = FindViewLeaf(map, point);
  return leaf != 0 && map.leaves[leaf].contents != ContentsSolid;
}

int32_t MarkVisibleLeaves(const MapData& map, FrameSets* sets, const float position[3]) {
  // Cleared before the early returns, so a result of 0 leaves no bits from an earlier call.
  std::fill(sets->visibleLeafBits.begin(), sets->visibleLeafBits.end(), 0);
  int32_t leaf = FindViewLeaf(map, position);
  if (leaf == 0) return 0;
  int32_t i = map.leaves[leaf].visibilityOffset;
  if (i < 0) return 0;
  const uint8_t* data = map.visibilityData.data();
  int32_t size = map.visibilityDataSize;
  uint8_t* bits = sets->visibleLeafBits.data();
  int32_t b = 1;
  while (b < map.leafCount) {
    if (i >= size) break;  // a row cut short by the end of the data
    uint8_t v = data[i];
    if (v != 0) {
      // A data byte is taken whole even past the last leaf: with 10 leaves, the byte at b = 9 can
      // set bits 9 to 16, so the bit array needs that room.
      for (int j = 0; j < 8; ++j, ++b) {
        if (v & (1 << j)) SetBit(bits, b);
      }
      i += 1;
    } else {
      if (i + 1 >= size) break;
      // The bytes 0, 3 move b from 1 to 25.
      b += 8 * data[i + 1];
      i += 2;
    }
  }
  return 1;
}

void MarkLeafFaces(const MapData& map, FrameSets* sets, int32_t leaf) {
  const MapLeaf& l = map.leaves[leaf];
  uint8_t* bits = sets->markedFaceBits.data();
  for (int32_t i = 0; i < l.faceListEntryCount; ++i) {
    SetBit(bits, map.faceList[l.firstFaceListEntry + i]);
  }
}
