// Splits the grid recursively. Each region that holds both open and solid
// cells is cut on a grid plane that carries boundary faces inside it; among
// those the plane cutting through the least open area wins (it splits the
// fewest leaves and faces), then the one with the most boundary area, then
// the most even split of open cells.
#include "tools/mkmap/bsp_tree.h"

#include <cstdlib>
#include <tuple>

namespace {
struct Candidate {
  int axis = -1;
  int32_t split = 0;
  int64_t cut = 0;        // open area on both sides of the plane
  int64_t face = 0;       // open-solid boundary area on the plane
  int64_t imbalance = 0;  // difference of the open cell counts on the two sides
};

bool Better(const Candidate& a, const Candidate& b) {
  if (b.axis < 0) return true;
  return std::make_tuple(a.cut, -a.face, a.imbalance) < std::make_tuple(b.cut, -b.face, b.imbalance);
}

int64_t Width(const CellGrid& grid, int a, int32_t c) { return CellHigh(grid, a, c) - CellLow(grid, a, c); }

void ScoreAxis(const CellGrid& grid, const CellRegion& r, int a, Candidate* best) {
  int b = (a + 1) % 3, c = (a + 2) % 3;
  int32_t count = r.hi[a] - r.lo[a];
  std::vector<int64_t> cut(static_cast<size_t>(count), 0), face(static_cast<size_t>(count), 0);
  int32_t cell[3];
  for (cell[c] = r.lo[c]; cell[c] < r.hi[c]; ++cell[c]) {
    for (cell[b] = r.lo[b]; cell[b] < r.hi[b]; ++cell[b]) {
      cell[a] = r.lo[a];
      bool previous = CellOpen(grid, cell);
      int64_t area = -1;
      for (cell[a] = r.lo[a] + 1; cell[a] < r.hi[a]; ++cell[a]) {
        bool open = CellOpen(grid, cell);
        if (open || previous) {
          if (area < 0) area = Width(grid, b, cell[b]) * Width(grid, c, cell[c]);
          size_t s = static_cast<size_t>(cell[a] - r.lo[a]);
          if (open && previous) {
            cut[s] += area;
          } else {
            face[s] += area;
          }
        }
        previous = open;
      }
    }
  }
  int64_t total = OpenCellCount(grid, r.lo, r.hi);
  for (int32_t s = r.lo[a] + 1; s < r.hi[a]; ++s) {
    size_t index = static_cast<size_t>(s - r.lo[a]);
    if (face[index] == 0) continue;
    CellRegion low = r;
    low.hi[a] = s;
    int64_t openLow = OpenCellCount(grid, low.lo, low.hi);
    Candidate candidate{a, s, cut[index], face[index], std::llabs(total - 2 * openLow)};
    if (Better(candidate, *best)) *best = candidate;
  }
}

int64_t CellCount(const CellRegion& r) {
  return static_cast<int64_t>(r.hi[0] - r.lo[0]) * (r.hi[1] - r.lo[1]) * (r.hi[2] - r.lo[2]);
}

int32_t BuildRegion(const CellGrid& grid, const CellRegion& region, BspTree* tree) {
  int64_t open = OpenCellCount(grid, region.lo, region.hi);
  if (open == 0) return ~0;
  if (open == CellCount(region)) {
    int32_t leaf = static_cast<int32_t>(tree->leaves.size());
    tree->leaves.push_back(region);
    for (int32_t k = region.lo[2]; k < region.hi[2]; ++k) {
      for (int32_t j = region.lo[1]; j < region.hi[1]; ++j) {
        for (int32_t i = region.lo[0]; i < region.hi[0]; ++i) tree->cellLeaf[CellIndex(grid, i, j, k)] = leaf;
      }
    }
    return ~leaf;
  }
  Candidate best;
  for (int a = 0; a < 3; ++a) ScoreAxis(grid, region, a, &best);
  // A region with open and solid cells always has a boundary plane inside.
  int32_t index = static_cast<int32_t>(tree->nodes.size());
  TreeNode node{};
  node.axis = best.axis;
  node.split = best.split;
  node.position = grid.planes[best.axis][best.split - 1];
  node.region = region;
  tree->nodes.push_back(node);
  CellRegion front = region, back = region;
  front.lo[best.axis] = best.split;
  back.hi[best.axis] = best.split;
  int32_t frontChild = BuildRegion(grid, front, tree);
  int32_t backChild = BuildRegion(grid, back, tree);
  tree->nodes[index].children[0] = frontChild;
  tree->nodes[index].children[1] = backChild;
  return index;
}
}  // namespace

BspTree BuildBspTree(const CellGrid& grid) {
  BspTree tree;
  tree.leaves.push_back(CellRegion{});
  tree.cellLeaf.assign(grid.owner.size(), 0);
  CellRegion all{{0, 0, 0}, {grid.size[0], grid.size[1], grid.size[2]}};
  tree.root = BuildRegion(grid, all, &tree);
  return tree;
}

void LeafWorldBox(const CellGrid& grid, const CellRegion& region, int32_t min[3], int32_t max[3]) {
  for (int a = 0; a < 3; ++a) {
    min[a] = CellLow(grid, a, region.lo[a]);
    max[a] = CellHigh(grid, a, region.hi[a] - 1);
  }
}
