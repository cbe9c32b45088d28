// Flows from each portal of a leaf through the leaves beyond. Each step
// clips the next portal to what lines through the source portal and the
// pass portal can reach, shrinks the source to what can reach the new pass,
// and drops the candidate leaves that lie wholly outside the region such
// lines can still enter. A branch ends when nothing is left or it could
// reveal no leaf not already seen.
#include "tools/mkmap/visibility_flow.h"

#include "tools/mkmap/separators.h"

namespace {
struct Flow {
  const PortalGraph* graph;
  LeafSet visible;
  std::vector<uint8_t> onPath;
};

// The plane of a portal facing the way it is crossed.
Plane CrossingPlane(const Portal& portal) {
  Plane plane{{0, 0, 0}, portal.sign * portal.polygon[0][portal.axis]};
  plane.normal[portal.axis] = portal.sign;
  return plane;
}

// Removes from *might the leaves that no line beyond the planes can reach.
void PruneOutside(const PortalGraph& graph, const std::vector<Plane>& planes, LeafSet* might) {
  for (size_t w = 0; w < might->words.size(); ++w) {
    for (uint64_t bits = might->words[w]; bits != 0; bits &= bits - 1) {
      int32_t leaf = static_cast<int32_t>(64 * w + __builtin_ctzll(bits));
      const std::array<double, 6>& box = graph.leafBoxes[leaf];
      for (const Plane& plane : planes) {
        if (BoxBehind(plane, &box[0], &box[3])) {
          might->words[w] &= ~(uint64_t{1} << (leaf & 63));
          break;
        }
      }
    }
  }
}

// leaf was entered through pass (from source); planes bound what lines
// through source and pass reach beyond pass.
void FlowThrough(Flow* flow, int32_t leaf, const Polygon& source, const Polygon& pass,
                 const std::vector<Plane>& planes, const int directions[3], const LeafSet& might) {
  const PortalGraph& graph = *flow->graph;
  for (int32_t index : graph.byLeaf[leaf]) {
    const Portal& portal = graph.portals[index];
    int32_t next = portal.to;
    if (flow->onPath[next] || !Has(might, next)) continue;
    if (directions[portal.axis] != 0 && directions[portal.axis] != portal.sign) continue;
    Polygon target = ClipToFront(portal.polygon, planes);
    if (target.empty()) continue;
    Add(&flow->visible, next);
    LeafSet nextMight = Intersection(might, graph.mightSee[index]);
    if (Within(nextMight, flow->visible)) continue;
    Polygon nextSource = ClipToFront(source, SeparatingPlanes(target, pass));
    if (nextSource.empty()) continue;
    std::vector<Plane> nextPlanes = SeparatingPlanes(nextSource, target);
    nextPlanes.push_back(CrossingPlane(portal));
    PruneOutside(graph, nextPlanes, &nextMight);
    if (Within(nextMight, flow->visible)) continue;
    int nextDirections[3] = {directions[0], directions[1], directions[2]};
    nextDirections[portal.axis] = portal.sign;
    flow->onPath[next] = 1;
    FlowThrough(flow, next, nextSource, target, nextPlanes, nextDirections, nextMight);
    flow->onPath[next] = 0;
  }
}

LeafSet LeafFlow(const PortalGraph& graph, int32_t leafCount, int32_t leaf) {
  Flow flow{&graph, MakeLeafSet(leafCount), std::vector<uint8_t>(static_cast<size_t>(leafCount), 0)};
  Add(&flow.visible, leaf);
  flow.onPath[leaf] = 1;
  for (int32_t index : graph.byLeaf[leaf]) Add(&flow.visible, graph.portals[index].to);
  for (int32_t index : graph.byLeaf[leaf]) {
    const Portal& portal = graph.portals[index];
    int directions[3] = {0, 0, 0};
    directions[portal.axis] = portal.sign;
    // The first portal is both source and pass: every portal of the leaf
    // beyond it is seen whole.
    std::vector<Plane> planes{CrossingPlane(portal)};
    flow.onPath[portal.to] = 1;
    FlowThrough(&flow, portal.to, portal.polygon, portal.polygon, planes, directions, graph.mightSee[index]);
    flow.onPath[portal.to] = 0;
  }
  return flow.visible;
}
}  // namespace

std::vector<LeafSet> ComputeLeafVisibility(const PortalGraph& graph, int32_t leafCount) {
  std::vector<LeafSet> sees(static_cast<size_t>(leafCount), MakeLeafSet(leafCount));
  for (int32_t leaf = 1; leaf < leafCount; ++leaf) sees[leaf] = LeafFlow(graph, leafCount, leaf);
  // Each direction alone never hides a visible leaf, so both must agree.
  for (int32_t a = 1; a < leafCount; ++a) {
    for (int32_t b = a + 1; b < leafCount; ++b) {
      if (Has(sees[a], b) != Has(sees[b], a)) {
        sees[a].words[b >> 6] &= ~(uint64_t{1} << (b & 63));
        sees[b].words[a >> 6] &= ~(uint64_t{1} << (a & 63));
      }
    }
  }
  return sees;
}
