/*
 * Narrows the map's tree to the leaves that are both in the visible set and inside the frustum.
 * MarkVisibleSet brings the node marks up to date for the camera position; CullVisibleSet then
 * walks down from the root, unmarks nodes whose box is outside and hands surviving leaves to
 * MarkLeafFaces. That walk changes nodeMarks, so MarkVisibleSet has to run before each
 * CullVisibleSet. CullTree instead rebuilds the marks from the current leaf bits on each call.
 */
#include "visibility/cull.h"

#include <algorithm>

#include "common/bitset.h"
#include "visibility/leaf_visibility.h"

namespace {
// The planes of the culling pass as the box test wants them: the normal and
// distance widened once, and per axis whether the box's minimum (normal
// below 0) or maximum is the corner to test.
struct BoxPlane {
  double normal[3];
  double distance;
  bool minCorner[3];
};

// What the culling pass below the root reads and writes.
struct Culling {
  const MapData& map;
  FrameSets* sets;
  BoxPlane planes[FrustumPlaneCount];
};

void PrepareBoxPlanes(const FrustumPlane planes[FrustumPlaneCount], BoxPlane out[FrustumPlaneCount]) {
  for (int p = 0; p < FrustumPlaneCount; ++p) {
    for (int i = 0; i < 3; ++i) {
      out[p].normal[i] = planes[p].normal[i];
      out[p].minCorner[i] = planes[p].normal[i] < 0;
    }
    out[p].distance = planes[p].distance;
  }
}

// BoxInFrustum with the prepared planes: the same tests, in the same order.
int32_t BoxInPreparedFrustum(Culling& c, const int16_t boxMin[3], const int16_t boxMax[3]) {
  for (const BoxPlane& plane : c.planes) {
    // Counts planes tried, not boxes: a box rejected by the second plane adds 2.
    ++c.sets->boxTests;
    double q[3];
    for (int i = 0; i < 3; ++i) q[i] = plane.minCorner[i] ? boxMin[i] : boxMax[i];
    double dot = (q[0] * plane.normal[0] + q[1] * plane.normal[1]) + q[2] * plane.normal[2];
    if (!(dot >= plane.distance)) return 0;
  }
  return 1;
}

int32_t BoxInFrustum(const int16_t boxMin[3], const int16_t boxMax[3],
                     const FrustumPlane planes[FrustumPlaneCount]) {
  for (int i = 0; i < FrustumPlaneCount; ++i) {
    if (!BoxPassesPlane(boxMin, boxMax, planes[i])) return 0;
  }
  return 1;
}

// The culling pass below the reference.
void CullMarkedNodes(Culling& c, int32_t child) {
  if (child < 0) {
    // A leaf is stored as the complement of its index: -1 is leaf 0, -3 is leaf 2.
    int32_t leaf = ~child;
    const MapLeaf& l = c.map.leaves[leaf];
    if (TestBit(c.sets->visibleLeafBits.data(), leaf) && BoxInPreparedFrustum(c, l.boxMin, l.boxMax)) {
      MarkLeafFaces(c.map, c.sets, leaf);
    }
    return;
  }
  if (c.sets->nodeMarks[child] == 0) return;
  const MapNode& node = c.map.nodes[child];
  if (BoxInPreparedFrustum(c, node.boxMin, node.boxMax)) {
    CullMarkedNodes(c, node.children[0]);
    CullMarkedNodes(c, node.children[1]);
  } else {
    // Only this node is unmarked. Nodes below it keep their marks, so nodeMarks has to be read
    // from the root down, stopping at a 0.
    c.sets->nodeMarks[child] = 0;
  }
}
}  // namespace

// The distance is the normal dotted with the origin, so the plane passes through the eye. The
// normal is not brought to unit length; comparing dot product and distance does not need it.
void MakeFrustumPlane(const ViewState& view, FrustumPlane* plane, float x, float y, float z) {
  float basis[3] = {x, z, y};  // right, forward, up
  float n[3];
  RotateToWorld(view, n, basis);
  const float* o = view.origin;
  for (int i = 0; i < 3; ++i) plane->normal[i] = n[i];
  plane->distance = static_cast<float>(
      (static_cast<double>(n[0]) * o[0] + static_cast<double>(n[1]) * o[1]) +
      static_cast<double>(n[2]) * o[2]);
}

// The right, left, bottom and top sides, in that order. With slope 1, plane 0 keeps points no
// farther to the right than they are deep.
void SetupFrustum(const ViewState& view, float slope, FrustumPlane planes[FrustumPlaneCount]) {
  MakeFrustumPlane(view, &planes[0], -1, 0, slope);
  MakeFrustumPlane(view, &planes[1], 1, 0, slope);
  MakeFrustumPlane(view, &planes[2], 0, 1, slope);
  MakeFrustumPlane(view, &planes[3], 0, -1, slope);
}

// Tests the corner farthest along the normal: if that is outside, the whole box is. For normal
// (-1, 2, 0) and a box from (0, 0, 0) to (10, 20, 30) it is (0, 20, 30), with dot product 40; a
// distance of 40 still passes.
int32_t BoxPassesPlane(const int16_t boxMin[3], const int16_t boxMax[3], const FrustumPlane& plane) {
  double q[3];
  for (int i = 0; i < 3; ++i) q[i] = plane.normal[i] < 0 ? boxMin[i] : boxMax[i];
  double dot = (q[0] * plane.normal[0] + q[1] * plane.normal[1]) + q[2] * plane.normal[2];
  return dot >= static_cast<double>(plane.distance) ? 1 : 0;
}

int32_t NodeInFrustum(const MapNode& node, const FrustumPlane planes[FrustumPlaneCount]) {
  return BoxInFrustum(node.boxMin, node.boxMax, planes);
}

int32_t LeafInFrustum(const MapLeaf& leaf, const FrustumPlane planes[FrustumPlaneCount]) {
  return BoxInFrustum(leaf.boxMin, leaf.boxMax, planes);
}

int32_t MarkVisibleNodes(const MapData& map, FrameSets* sets, int32_t child) {
  if (child < 0) return TestBit(sets->visibleLeafBits.data(), ~child) ? 1 : 0;
  const MapNode& node = map.nodes[child];
  // Both children are visited even when the first is visible, so that no node below keeps a mark
  // from an earlier set.
  int32_t front = MarkVisibleNodes(map, sets, node.children[0]);
  int32_t back = MarkVisibleNodes(map, sets, node.children[1]);
  uint8_t mark = (front || back) ? 1 : 0;
  sets->nodeMarks[child] = mark;
  return mark;
}

void CullTree(const MapData& map, FrameSets* sets, const FrustumPlane planes[FrustumPlaneCount]) {
  MarkVisibleNodes(map, sets, map.models[0].rootNode);
  CullVisibleSet(map, sets, planes);
}

int32_t MarkVisibleSet(const MapData& map, FrameSets* sets, const float position[3]) {
  int32_t leaf = FindViewLeaf(map, position);
  if (leaf != sets->setLeaf) {
    sets->setHasRow = MarkVisibleLeaves(map, sets, position);
    // Without a row every leaf counts as visible, and the frustum alone culls.
    if (!sets->setHasRow) std::fill(sets->visibleLeafBits.begin(), sets->visibleLeafBits.end(), 0xFF);
    MarkVisibleNodes(map, sets, map.models[0].rootNode);
    sets->setNodeMarks = sets->nodeMarks;
    sets->setLeaf = leaf;
  } else {
    // Culling unmarked some nodes last frame; start again from the set's marks.
    std::copy(sets->setNodeMarks.begin(), sets->setNodeMarks.end(), sets->nodeMarks.begin());
  }
  return sets->setHasRow;
}

void CullVisibleSet(const MapData& map, FrameSets* sets, const FrustumPlane planes[FrustumPlaneCount]) {
  Culling c{map, sets, {}};
  PrepareBoxPlanes(planes, c.planes);
  CullMarkedNodes(c, map.models[0].rootNode);
}
