// Splits the grid recursively. Each region that holds both open and solid
// cells is cut on a grid plane that carries boundary faces inside it; among
// those the plane cutting through the least open area wins (it splits the
// fewest leaves and faces), then the one with the most boundary area, then
// the most even split of open cells.
#include "tools/mkmap/bsp_tree.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>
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

// The runs of open cells of one class along every line of cells parallel to
// each axis, so that scoring a region walks runs instead of cells.
struct OpenRuns {
  // Per axis a: the lines are numbered c * size[b] + j for the cells (j, c)
  // on axes b = a + 1 and c = a + 2; line l's runs are
  // runs[a][first[a][l] .. first[a][l + 1]), each the open cells [start, end).
  std::vector<int32_t> first[3];
  std::vector<std::array<int32_t, 2>> runs[3];
};

OpenRuns FindOpenRuns(const CellGrid& grid) {
  OpenRuns open;
  for (int a = 0; a < 3; ++a) {
    int b = (a + 1) % 3, c = (a + 2) % 3;
    int32_t cell[3];
    for (cell[c] = 0; cell[c] < grid.size[c]; ++cell[c]) {
      for (cell[b] = 0; cell[b] < grid.size[b]; ++cell[b]) {
        open.first[a].push_back(static_cast<int32_t>(open.runs[a].size()));
        int32_t start = -1;
        int runClass = 0;
        for (cell[a] = 0; cell[a] <= grid.size[a]; ++cell[a]) {
          bool isOpen = cell[a] < grid.size[a] && CellOpen(grid, cell);
          int cellClass = isOpen ? CellClass(grid, CellIndex(grid, cell[0], cell[1], cell[2])) : 0;
          // A run ends where the open space ends or its class changes.
          if (start >= 0 && (!isOpen || cellClass != runClass)) {
            open.runs[a].push_back({start, cell[a]});
            start = -1;
          }
          if (isOpen && start < 0) {
            start = cell[a];
            runClass = cellClass;
          }
        }
      }
    }
    open.first[a].push_back(static_cast<int32_t>(open.runs[a].size()));
  }
  return open;
}

// Scores every plane of axis a inside the region: per split s (between
// cells s - 1 and s), the open area cut (both cells open) and the boundary
// area (one open), summed over the lines of cells crossing the plane.
void ScoreAxis(const CellGrid& grid, const OpenRuns& open, const CellRegion& r, int a, Candidate* best) {
  int b = (a + 1) % 3, c = (a + 2) % 3;
  int32_t count = r.hi[a] - r.lo[a];
  // cut as differences: cutStep[k] - cutStep[k - 1] is added from index k on.
  std::vector<int64_t> cutStep(static_cast<size_t>(count) + 1, 0), face(static_cast<size_t>(count), 0);
  for (int32_t k = r.lo[c]; k < r.hi[c]; ++k) {
    for (int32_t j = r.lo[b]; j < r.hi[b]; ++j) {
      size_t line = static_cast<size_t>(k) * grid.size[b] + j;
      int64_t area = -1;
      for (int32_t i = open.first[a][line]; i < open.first[a][line + 1]; ++i) {
        int32_t start = std::max(open.runs[a][i][0], r.lo[a]);
        int32_t end = std::min(open.runs[a][i][1], r.hi[a]);
        if (start >= end) continue;
        if (area < 0) area = Width(grid, b, j) * Width(grid, c, k);
        // Both sides open at the splits start + 1 .. end - 1; a boundary at
        // a run's own ends inside the region.
        if (start + 1 < end) {
          cutStep[static_cast<size_t>(start + 1 - r.lo[a])] += area;
          cutStep[static_cast<size_t>(end - r.lo[a])] -= area;
        }
        if (start > r.lo[a]) face[static_cast<size_t>(start - r.lo[a])] += area;
        if (end < r.hi[a]) face[static_cast<size_t>(end - r.lo[a])] += area;
      }
    }
  }
  std::vector<int64_t> cut(static_cast<size_t>(count), 0);
  int64_t running = 0;
  for (int32_t index = 0; index < count; ++index) {
    running += cutStep[static_cast<size_t>(index)];
    cut[static_cast<size_t>(index)] = running;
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

// True when every cell of the (open) region holds the same class.
bool OneClass(const CellGrid& grid, const CellRegion& r) {
  if (grid.cellClass.empty()) return true;
  int first = CellClass(grid, CellIndex(grid, r.lo[0], r.lo[1], r.lo[2]));
  for (int32_t k = r.lo[2]; k < r.hi[2]; ++k) {
    for (int32_t j = r.lo[1]; j < r.hi[1]; ++j) {
      for (int32_t i = r.lo[0]; i < r.hi[0]; ++i) {
        if (CellClass(grid, CellIndex(grid, i, j, k)) != first) return false;
      }
    }
  }
  return true;
}

int32_t BuildRegion(const CellGrid& grid, const OpenRuns& open, const CellRegion& region, BspTree* tree) {
  int64_t openCells = OpenCellCount(grid, region.lo, region.hi);
  if (openCells == 0) return ~0;
  if (openCells == CellCount(region) && OneClass(grid, region)) {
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
  for (int a = 0; a < 3; ++a) ScoreAxis(grid, open, region, a, &best);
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
  int32_t frontChild = BuildRegion(grid, open, front, tree);
  int32_t backChild = BuildRegion(grid, open, back, tree);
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
  tree.root = BuildRegion(grid, FindOpenRuns(grid), all, &tree);
  return tree;
}

void LeafWorldBox(const CellGrid& grid, const CellRegion& region, int32_t min[3], int32_t max[3]) {
  for (int a = 0; a < 3; ++a) {
    min[a] = CellLow(grid, a, region.lo[a]);
    max[a] = CellHigh(grid, a, region.hi[a] - 1);
  }
}
