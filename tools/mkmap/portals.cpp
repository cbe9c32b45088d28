// Finds the portals between leaf boxes and floods, from each portal, the
// leaves reachable by portal sequences that never reverse along an axis: a
// straight line crosses planes of one axis in one direction only.
#include "tools/mkmap/portals.h"

#include <algorithm>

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

LeafSet FloodFrom(const PortalGraph& graph, int32_t leafCount, const Portal& first) {
  LeafSet reached = MakeLeafSet(leafCount);
  std::vector<uint8_t> seen(static_cast<size_t>(leafCount) * 27, 0);
  int start[3] = {0, 0, 0};
  start[first.axis] = first.sign > 0 ? 1 : 2;
  std::vector<std::pair<int32_t, int>> stack{{first.to, DirectionCode(start)}};
  seen[static_cast<size_t>(first.to) * 27 + DirectionCode(start)] = 1;
  Add(&reached, first.to);
  while (!stack.empty()) {
    auto [leaf, code] = stack.back();
    stack.pop_back();
    int directions[3];
    DecodeDirections(code, directions);
    for (int32_t index : graph.byLeaf[leaf]) {
      const Portal& p = graph.portals[index];
      if (!Allowed(directions, p)) continue;
      int next[3] = {directions[0], directions[1], directions[2]};
      next[p.axis] = p.sign > 0 ? 1 : 2;
      size_t state = static_cast<size_t>(p.to) * 27 + DirectionCode(next);
      if (seen[state]) continue;
      seen[state] = 1;
      Add(&reached, p.to);
      stack.push_back({p.to, DirectionCode(next)});
    }
  }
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

PortalGraph BuildPortalGraph(const CellGrid& grid, const BspTree& tree) {
  PortalGraph graph;
  int32_t leafCount = static_cast<int32_t>(tree.leaves.size());
  graph.byLeaf.resize(static_cast<size_t>(leafCount));
  std::vector<std::array<int32_t, 6>> boxes(static_cast<size_t>(leafCount));
  graph.leafBoxes.assign(static_cast<size_t>(leafCount), {0, 0, 0, 0, 0, 0});
  for (int32_t l = 1; l < leafCount; ++l) {
    LeafWorldBox(grid, tree.leaves[l], &boxes[l][0], &boxes[l][3]);
    for (int k = 0; k < 6; ++k) graph.leafBoxes[l][k] = boxes[l][k];
  }
  for (int32_t a = 1; a < leafCount; ++a) {
    for (int32_t b = a + 1; b < leafCount; ++b) {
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
  }
  for (const Portal& p : graph.portals) graph.mightSee.push_back(FloodFrom(graph, leafCount, p));
  return graph;
}
