// Flows from each portal of a leaf through the leaves beyond. Each step
// clips the next portal to what lines through the source portal and the
// pass portal can reach, shrinks the source to what can reach the new pass,
// and drops the candidate leaves that lie wholly outside the region such
// lines can still enter. A branch ends when nothing is left or it could
// reveal no leaf not already seen. What a leaf sees does not depend on the
// order the branches are followed in, so leaves are flowed on several
// threads at once.
//
// Candidates are dropped lazily: a step's candidate set keeps every leaf
// until a question needs its answer (is this neighbour a candidate, is any
// candidate not yet seen), and a leaf is then tested against the planes of
// each step on the path that has not tested it yet. The answers are those of
// testing every candidate at every step; only the tests nobody asks for are
// left out.
//
// A leaf whose flow would try more than MaxFlowSteps portals (in large open
// spaces, where the paths through the leaves multiply) stops there and sees
// every candidate of the flows not finished: more than it can see, never
// less.
#include "tools/mkmap/visibility_flow.h"

#include <atomic>
#include <memory>
#include <thread>

#include "tools/mkmap/separators.h"

namespace {
// The state of one step of the flow (one depth of the path), kept from
// branch to branch.
struct Step {
  Polygon target, source, spare;
  std::vector<Plane> separators;
  std::vector<Plane> planes;  // bound what lines beyond this step reach
  // The candidates beyond this step: a leaf whose bit is clear is none; one
  // whose bit is set is one unless the planes of this step or one above have
  // it behind them. `tested` holds the leaves this step's planes were tried
  // on (and kept).
  LeafSet might;
  LeafSet tested;
};

struct Flow {
  const PortalGraph* graph;
  LeafSet visible;
  std::vector<uint8_t> onPath;
  std::vector<std::unique_ptr<Step>> steps;  // per depth
  int64_t portalsTried = 0;                  // towards MaxFlowSteps
  int32_t stoppedAt = -1;                    // the first portal of the flow under way
};

Step* StepAt(Flow* flow, size_t depth) {
  while (flow->steps.size() <= depth) flow->steps.push_back(std::make_unique<Step>());
  return flow->steps[depth].get();
}

void Remove(LeafSet* set, int32_t leaf) { set->words[leaf >> 6] &= ~(uint64_t{1} << (leaf & 63)); }

// The plane of a portal facing the way it is crossed.
Plane CrossingPlane(const Portal& portal) {
  Plane plane{{0, 0, 0}, portal.sign * portal.polygon[0][portal.axis]};
  plane.normal[portal.axis] = portal.sign;
  return plane;
}

bool OutsideAny(const PortalGraph& graph, const std::vector<Plane>& planes, int32_t leaf) {
  const std::array<double, 6>& box = graph.leafBoxes[leaf];
  for (const Plane& plane : planes) {
    if (BoxBehind(plane, &box[0], &box[3])) return true;
  }
  return false;
}

// Whether leaf, whose bit is set in steps[levels - 1].might (and in *also,
// a set being made from it), is a candidate after the planes of steps
// 0 .. levels - 1. A leaf found outside is cleared from the sets of that step
// and every deeper one on the path, and from *also.
bool Resolve(Flow* flow, size_t levels, int32_t leaf, LeafSet* also) {
  for (size_t k = levels; k-- > 0;) {
    Step& step = *flow->steps[k];
    if (Has(step.tested, leaf)) continue;
    Add(&step.tested, leaf);
    if (OutsideAny(*flow->graph, step.planes, leaf)) {
      for (size_t j = k; j < levels; ++j) Remove(&flow->steps[j]->might, leaf);
      if (also != nullptr) Remove(also, leaf);
      return false;
    }
  }
  return true;
}

// True when *set (made from the candidates after `levels` steps) holds a
// candidate not yet visible.
bool AnyNewCandidate(Flow* flow, size_t levels, LeafSet* set) {
  for (size_t w = 0; w < set->words.size(); ++w) {
    for (uint64_t bits = set->words[w] & ~flow->visible.words[w]; bits != 0; bits &= bits - 1) {
      int32_t leaf = static_cast<int32_t>(64 * w + __builtin_ctzll(bits));
      if (Resolve(flow, levels, leaf, set)) return true;
    }
  }
  return false;
}

// leaf was entered through pass (from source); planes bound what lines
// through source and pass reach beyond pass; might (steps[depth - 1].might,
// or the first portal's mightSee at depth 0) holds the candidates.
void FlowThrough(Flow* flow, size_t depth, int32_t leaf, const Polygon& source, const Polygon& pass,
                 const std::vector<Plane>& planes, const int directions[3], const LeafSet& might) {
  const PortalGraph& graph = *flow->graph;
  Step& step = *StepAt(flow, depth);
  for (int32_t index : graph.byLeaf[leaf]) {
    const Portal& portal = graph.portals[index];
    int32_t next = portal.to;
    if (flow->onPath[next] || !Has(might, next)) continue;
    if (directions[portal.axis] != 0 && directions[portal.axis] != portal.sign) continue;
    if (!Resolve(flow, depth, next, nullptr)) continue;
    if (++flow->portalsTried > MaxFlowSteps) return;
    ClipToFront(portal.polygon, planes, &step.target, &step.spare);
    if (step.target.empty()) continue;
    Add(&flow->visible, next);
    step.might.words.resize(might.words.size());
    for (size_t w = 0; w < might.words.size(); ++w) step.might.words[w] = might.words[w] & graph.mightSee[index].words[w];
    if (!AnyNewCandidate(flow, depth, &step.might)) continue;
    SeparatingPlanes(step.target, pass, &step.separators);
    ClipToFront(source, step.separators, &step.source, &step.spare);
    if (step.source.empty()) continue;
    SeparatingPlanes(step.source, step.target, &step.planes);
    step.planes.push_back(CrossingPlane(portal));
    step.tested.words.assign(might.words.size(), 0);
    if (!AnyNewCandidate(flow, depth + 1, &step.might)) continue;
    int nextDirections[3] = {directions[0], directions[1], directions[2]};
    nextDirections[portal.axis] = portal.sign;
    flow->onPath[next] = 1;
    FlowThrough(flow, depth + 1, next, step.source, step.target, step.planes, nextDirections, step.might);
    flow->onPath[next] = 0;
    if (flow->portalsTried > MaxFlowSteps) return;
  }
}

LeafSet LeafFlow(Flow* flow, int32_t leafCount, int32_t leaf) {
  const PortalGraph& graph = *flow->graph;
  flow->visible = MakeLeafSet(leafCount);
  flow->onPath.assign(static_cast<size_t>(leafCount), 0);
  flow->portalsTried = 0;
  Add(&flow->visible, leaf);
  flow->onPath[leaf] = 1;
  for (int32_t index : graph.byLeaf[leaf]) Add(&flow->visible, graph.portals[index].to);
  for (int32_t index : graph.byLeaf[leaf]) {
    const Portal& portal = graph.portals[index];
    int directions[3] = {0, 0, 0};
    directions[portal.axis] = portal.sign;
    // The first portal is both source and pass: every portal of the leaf
    // beyond it is seen whole.
    std::vector<Plane> planes{CrossingPlane(portal)};
    flow->stoppedAt = index;
    flow->onPath[portal.to] = 1;
    FlowThrough(flow, 0, portal.to, portal.polygon, portal.polygon, planes, directions, graph.mightSee[index]);
    flow->onPath[portal.to] = 0;
    if (flow->portalsTried > MaxFlowSteps) break;
  }
  if (flow->portalsTried > MaxFlowSteps) {
    // What the unfinished flows could still reveal lies in the candidates
    // of the first portals they began from: take them all.
    bool unfinished = false;
    for (int32_t index : graph.byLeaf[leaf]) {
      unfinished = unfinished || index == flow->stoppedAt;
      if (!unfinished) continue;
      for (size_t w = 0; w < flow->visible.words.size(); ++w) flow->visible.words[w] |= graph.mightSee[index].words[w];
    }
  }
  return flow->visible;
}
}  // namespace

std::vector<LeafSet> ComputeLeafVisibility(const PortalGraph& graph, int32_t leafCount, int threads,
                                           const std::function<void(int64_t done, int64_t total)>& progress,
                                           int32_t* atLimit) {
  std::vector<LeafSet> sees(static_cast<size_t>(leafCount), MakeLeafSet(leafCount));
  std::atomic<int32_t> nextLeaf{1};
  std::atomic<int64_t> done{0};
  std::atomic<int32_t> limited{0};
  auto work = [&](bool reports) {
    Flow flow{&graph, LeafSet{}, {}, {}};
    for (int32_t leaf = nextLeaf++; leaf < leafCount; leaf = nextLeaf++) {
      sees[leaf] = LeafFlow(&flow, leafCount, leaf);
      if (flow.portalsTried > MaxFlowSteps) ++limited;
      int64_t finished = ++done;
      if (reports && progress) progress(finished, leafCount - 1);
    }
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads && t < leafCount - 1; ++t) helpers.emplace_back(work, false);
  work(true);
  for (std::thread& helper : helpers) helper.join();
  *atLimit = limited;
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
