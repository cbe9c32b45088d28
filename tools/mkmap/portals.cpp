// Finds the portals between leaf boxes and floods, from each portal, the
// leaves reachable by portal sequences that never reverse along an axis: a
// straight line crosses planes of one axis in one direction only.
#include "tools/mkmap/portals.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {
// Per axis: 0 free, 1 moving +, 2 moving -; packed in base 3.
int DirectionCode(const int directions[3]) { return directions[0] + 3 * directions[1] + 9 * directions[2]; }

void DecodeDirections(int code, int directions[3]) {
  for (int a = 0; a < 3; ++a, code /= 3) directions[a] = code % 3;
}

bool Allowed(const int directions[3], const Portal& p) {
  int want = p.sign > 0 ? 1 : 2;
  return directions[p.axis] == 0 || directions[p.axis] == want;
}

// Scratch of one flood, reused: per leaf the direction codes reached.
struct FloodScratch {
  std::vector<uint32_t> reachedCodes;
  std::vector<int32_t> touched;
  std::vector<std::pair<int32_t, int>> stack;
};

// Per code: the codes that allow every move it allows (each axis free or
// the same), itself included, as a 27-bit mask. A state whose leaf was
// reached with one of them leads nowhere new.
std::array<uint32_t, 27> DominatingCodes() {
  std::array<uint32_t, 27> masks{};
  for (int code = 0; code < 27; ++code) {
    int d[3];
    DecodeDirections(code, d);
    for (int other = 0; other < 27; ++other) {
      int e[3];
      DecodeDirections(other, e);
      bool dominates = true;
      for (int a = 0; a < 3; ++a) dominates = dominates && (e[a] == 0 || e[a] == d[a]);
      if (dominates) masks[code] |= uint32_t{1} << other;
    }
  }
  return masks;
}

LeafSet FloodFrom(const PortalGraph& graph, int32_t leafCount, const Portal& first, FloodScratch* scratch) {
  static const std::array<uint32_t, 27> dominating = DominatingCodes();
  LeafSet reached = MakeLeafSet(leafCount);
  scratch->reachedCodes.resize(static_cast<size_t>(leafCount), 0);
  int start[3] = {0, 0, 0};
  start[first.axis] = first.sign > 0 ? 1 : 2;
  scratch->stack.assign(1, {first.to, DirectionCode(start)});
  scratch->reachedCodes[first.to] = uint32_t{1} << DirectionCode(start);
  scratch->touched.assign(1, first.to);
  Add(&reached, first.to);
  while (!scratch->stack.empty()) {
    auto [leaf, code] = scratch->stack.back();
    scratch->stack.pop_back();
    int directions[3];
    DecodeDirections(code, directions);
    for (int32_t index : graph.byLeaf[leaf]) {
      const Portal& p = graph.portals[index];
      if (!Allowed(directions, p)) continue;
      int next[3] = {directions[0], directions[1], directions[2]};
      next[p.axis] = p.sign > 0 ? 1 : 2;
      int nextCode = DirectionCode(next);
      uint32_t& codes = scratch->reachedCodes[p.to];
      if (codes & dominating[nextCode]) continue;
      if (codes == 0) scratch->touched.push_back(p.to);
      codes |= uint32_t{1} << nextCode;
      Add(&reached, p.to);
      scratch->stack.push_back({p.to, nextCode});
    }
  }
  for (int32_t leaf : scratch->touched) scratch->reachedCodes[leaf] = 0;
  return reached;
}

Polygon Rectangle(int axis, double position, const double lo[2], const double hi[2]) {
  int u = (axis + 1) % 3, v = (axis + 2) % 3;
  Polygon polygon(4);
  const double corners[4][2] = {{lo[0], lo[1]}, {lo[0], hi[1]}, {hi[0], hi[1]}, {hi[0], lo[1]}};
  for (int i = 0; i < 4; ++i) {
    polygon[i][axis] = position;
    polygon[i][u] = corners[i][0];
    polygon[i][v] = corners[i][1];
  }
  return polygon;
}
}  // namespace

PortalGraph BuildPortalGraph(const CellGrid& grid, const BspTree& tree, int threads) {
  PortalGraph graph;
  int32_t leafCount = static_cast<int32_t>(tree.leaves.size());
  graph.byLeaf.resize(static_cast<size_t>(leafCount));
  std::vector<std::array<int32_t, 6>> boxes(static_cast<size_t>(leafCount));
  graph.leafBoxes.assign(static_cast<size_t>(leafCount), {0, 0, 0, 0, 0, 0});
  for (int32_t l = 1; l < leafCount; ++l) {
    LeafWorldBox(grid, tree.leaves[l], &boxes[l][0], &boxes[l][3]);
    for (int k = 0; k < 6; ++k) graph.leafBoxes[l][k] = boxes[l][k];
  }
  // Leaves touch with positive area where their cells meet across a cell
  // face: the cells just beyond each leaf's upper faces name the leaves it
  // shares a face with. Pairs (lower index first) in ascending order.
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (int32_t l = 1; l < leafCount; ++l) {
    const CellRegion& r = tree.leaves[l];
    std::vector<int32_t> beyond;
    for (int axis = 0; axis < 3; ++axis) {
      if (r.hi[axis] >= grid.size[axis]) continue;
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      int32_t c[3];
      c[axis] = r.hi[axis];
      for (c[v] = r.lo[v]; c[v] < r.hi[v]; ++c[v]) {
        for (c[u] = r.lo[u]; c[u] < r.hi[u]; ++c[u]) {
          int32_t other = tree.cellLeaf[CellIndex(grid, c[0], c[1], c[2])];
          if (other > 0) beyond.push_back(other);
        }
      }
    }
    std::sort(beyond.begin(), beyond.end());
    beyond.erase(std::unique(beyond.begin(), beyond.end()), beyond.end());
    for (int32_t other : beyond) pairs.push_back({std::min(l, other), std::max(l, other)});
  }
  std::sort(pairs.begin(), pairs.end());
  for (auto [a, b] : pairs) {
    const std::array<int32_t, 6>& p = boxes[a];
    const std::array<int32_t, 6>& q = boxes[b];
    for (int axis = 0; axis < 3; ++axis) {
      int sign = p[3 + axis] == q[axis] ? 1 : (q[3 + axis] == p[axis] ? -1 : 0);
      if (sign == 0) continue;
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      double lo[2] = {static_cast<double>(std::max(p[u], q[u])), static_cast<double>(std::max(p[v], q[v]))};
      double hi[2] = {static_cast<double>(std::min(p[3 + u], q[3 + u])),
                      static_cast<double>(std::min(p[3 + v], q[3 + v]))};
      if (lo[0] >= hi[0] || lo[1] >= hi[1]) continue;
      double position = sign > 0 ? p[3 + axis] : p[axis];
      Polygon polygon = Rectangle(axis, position, lo, hi);
      graph.byLeaf[a].push_back(static_cast<int32_t>(graph.portals.size()));
      graph.portals.push_back(Portal{a, b, axis, sign, polygon});
      graph.byLeaf[b].push_back(static_cast<int32_t>(graph.portals.size()));
      graph.portals.push_back(Portal{b, a, axis, -sign, polygon});
    }
  }
  graph.mightSee.resize(graph.portals.size());
  std::atomic<size_t> nextPortal{0};
  auto work = [&]() {
    FloodScratch scratch;
    for (size_t i = nextPortal++; i < graph.portals.size(); i = nextPortal++) {
      graph.mightSee[i] = FloodFrom(graph, leafCount, graph.portals[i], &scratch);
    }
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads && static_cast<size_t>(t) < graph.portals.size(); ++t) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
  return graph;
}
