#include "visibility/cull.h"

#include <algorithm>

#include "common/bitset.h"
#include "view/view_state.h"
#include "visibility/frame_sets.h"
#include "visibility/leaf_visibility.h"

namespace {
TraversalState traversal;
int64_t boxTests = 0;

bool LeafVisible(int32_t leaf) { return TestBit(Sets().visibleLeafBits.data(), leaf); }

// The planes of the traversal under way as the box test wants them: the
// normal and distance widened once, and per axis whether the box's minimum
// (normal below 0) or maximum is the corner to test.
struct BoxPlane {
  double normal[3];
  double distance;
  bool minCorner[3];
};
BoxPlane boxPlanes[FrustumPlaneCount];

void PrepareBoxPlanes(const FrustumPlane planes[FrustumPlaneCount]) {
  for (int p = 0; p < FrustumPlaneCount; ++p) {
    for (int i = 0; i < 3; ++i) {
      boxPlanes[p].normal[i] = planes[p].normal[i];
      boxPlanes[p].minCorner[i] = planes[p].normal[i] < 0;
    }
    boxPlanes[p].distance = planes[p].distance;
  }
}

// BoxInFrustum with the prepared planes: the same tests, in the same order.
int32_t BoxInPreparedFrustum(const int16_t boxMin[3], const int16_t boxMax[3]) {
  for (const BoxPlane& plane : boxPlanes) {
    ++boxTests;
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
}  // namespace

TraversalState& Traversal() { return traversal; }

int64_t& BoxTestCount() { return boxTests; }

void MakeFrustumPlane(FrustumPlane* plane, float x, float y, float z) {
  float basis[3] = {x, z, y};  // right, forward, up
  float n[3];
  RotateToWorld(n, basis);
  const float* o = View().origin;
  for (int i = 0; i < 3; ++i) plane->normal[i] = n[i];
  plane->distance = static_cast<float>(
      (static_cast<double>(n[0]) * o[0] + static_cast<double>(n[1]) * o[1]) +
      static_cast<double>(n[2]) * o[2]);
}

void SetupFrustum(FrustumPlane planes[FrustumPlaneCount]) {
  MakeFrustumPlane(&planes[0], -1, 0, 1);
  MakeFrustumPlane(&planes[1], 1, 0, 1);
  MakeFrustumPlane(&planes[2], 0, 1, 1);
  MakeFrustumPlane(&planes[3], 0, -1, 1);
}

int32_t BoxPassesPlane(const int16_t boxMin[3], const int16_t boxMax[3], const FrustumPlane& plane) {
  ++boxTests;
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

int32_t MarkVisibleNodes(int32_t child) {
  if (child < 0) return LeafVisible(~child) ? 1 : 0;
  const MapNode& node = Map().nodes[child];
  int32_t front = MarkVisibleNodes(node.children[0]);
  int32_t back = MarkVisibleNodes(node.children[1]);
  uint8_t mark = (front || back) ? 1 : 0;
  Sets().nodeMarks[child] = mark;
  return mark;
}

void CullMarkedNodes(int32_t child) {
  const MapData& map = Map();
  if (child < 0) {
    int32_t leaf = ~child;
    const MapLeaf& l = map.leaves[leaf];
    if (LeafVisible(leaf) && BoxInPreparedFrustum(l.boxMin, l.boxMax)) {
      MarkLeafFaces(leaf);
    }
    return;
  }
  if (Sets().nodeMarks[child] == 0) return;
  const MapNode& node = map.nodes[child];
  if (BoxInPreparedFrustum(node.boxMin, node.boxMax)) {
    CullMarkedNodes(node.children[0]);
    CullMarkedNodes(node.children[1]);
  } else {
    Sets().nodeMarks[child] = 0;
  }
}

void CullTree(const float position[3], const FrustumPlane planes[FrustumPlaneCount]) {
  MarkVisibleNodes(Map().models[0].rootNode);
  CullVisibleSet(position, planes);
}

int32_t MarkVisibleSet(const float position[3]) {
  FrameSets& sets = Sets();
  int32_t leaf = FindViewLeaf(position);
  if (leaf != sets.setLeaf) {
    sets.setHasRow = MarkVisibleLeaves(position);
    if (!sets.setHasRow) std::fill(sets.visibleLeafBits.begin(), sets.visibleLeafBits.end(), 0xFF);
    MarkVisibleNodes(Map().models[0].rootNode);
    sets.setNodeMarks = sets.nodeMarks;
    sets.setLeaf = leaf;
  } else {
    // Culling unmarked some nodes last frame; start again from the set's marks.
    std::copy(sets.setNodeMarks.begin(), sets.setNodeMarks.end(), sets.nodeMarks.begin());
  }
  return sets.setHasRow;
}

void CullVisibleSet(const float position[3], const FrustumPlane planes[FrustumPlaneCount]) {
  traversal.currentViewPoint = position;
  traversal.currentFrustum = planes;
  PrepareBoxPlanes(planes);
  CullMarkedNodes(Map().models[0].rootNode);
}
