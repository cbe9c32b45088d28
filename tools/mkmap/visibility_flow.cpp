// Flows from each portal of a leaf through the leaves beyond. The pass
// portal of each step is clipped to what lines through the source portal can
// reach, and the source to what can reach the new pass; a branch ends when
// nothing is left or it could reveal no leaf not already seen.
#include "tools/mkmap/visibility_flow.h"

#include "tools/mkmap/separators.h"

namespace {
struct Flow {
  const PortalGraph* graph;
  LeafSet visible;
  std::vector<uint8_t> onPath;
};

void FlowThrough(Flow* flow, int32_t leaf, const Polygon& source, const Polygon* pass, const int directions[3],
                 const LeafSet& might) {
  const PortalGraph& graph = *flow->graph;
  for (int32_t index : graph.byLeaf[leaf]) {
    const Portal& portal = graph.portals[index];
    int32_t next = portal.to;
    if (flow->onPath[next] || !Has(might, next)) continue;
    if (directions[portal.axis] != 0 && directions[portal.axis] != portal.sign) continue;
    Polygon target = portal.polygon;
    if (pass != nullptr) {
      target = ClipBySeparators(source, *pass, target);
      if (target.empty()) continue;
    }
    Add(&flow->visible, next);
    LeafSet nextMight = Intersection(might, graph.mightSee[index]);
    if (Within(nextMight, flow->visible)) continue;
    Polygon nextSource = source;
    if (pass != nullptr) {
      nextSource = ClipBySeparators(target, *pass, source);
      if (nextSource.empty()) continue;
    }
    int nextDirections[3] = {directions[0], directions[1], directions[2]};
    nextDirections[portal.axis] = portal.sign;
    flow->onPath[next] = 1;
    FlowThrough(flow, next, nextSource, &target, nextDirections, nextMight);
    flow->onPath[next] = 0;
  }
}

LeafSet LeafFlow(const PortalGraph& graph, int32_t leafCount, int32_t leaf) {
  Flow flow{&graph, MakeLeafSet(leafCount), std::vector<uint8_t>(static_cast<size_t>(leafCount), 0)};
  Add(&flow.visible, leaf);
  for (int32_t index : graph.byLeaf[leaf]) Add(&flow.visible, graph.portals[index].to);
  flow.onPath[leaf] = 1;
  for (int32_t index : graph.byLeaf[leaf]) {
    const Portal& portal = graph.portals[index];
    int directions[3] = {0, 0, 0};
    directions[portal.axis] = portal.sign;
    flow.onPath[portal.to] = 1;
    FlowThrough(&flow, portal.to, portal.polygon, nullptr, directions, graph.mightSee[index]);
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

