// Builds the cell grid from the layout's boxes and answers point and segment
// queries against it.
#include "tools/mkmap/cell_grid.h"

#include <algorithm>
#include <cmath>

namespace {
// The cells along one axis whose closure holds coordinate x: one, or two
// when x lies on a plane.
int CellsAt(const CellGrid& grid, int a, double x, int32_t cells[2]) {
  const std::vector<int32_t>& p = grid.planes[a];
  auto it = std::lower_bound(p.begin(), p.end(), x);
  int32_t index = static_cast<int32_t>(it - p.begin());
  if (it != p.end() && *it == x) {
    cells[0] = index;
    cells[1] = index + 1;
    return 2;
  }
  cells[0] = index;
  return 1;
}

// The cells [lo, hi) per axis between grid planes min and max, which must
// be grid planes (or lie beyond the outermost ones).
void CellRange(const CellGrid& grid, const int32_t min[3], const int32_t max[3], int32_t lo[3], int32_t hi[3]) {
  for (int a = 0; a < 3; ++a) {
    const std::vector<int32_t>& p = grid.planes[a];
    lo[a] = static_cast<int32_t>(std::lower_bound(p.begin(), p.end(), min[a]) - p.begin()) + 1;
    hi[a] = static_cast<int32_t>(std::lower_bound(p.begin(), p.end(), max[a]) - p.begin()) + 1;
  }
}

// Marks the open cells inside each liquid's box with its class, later
// liquids over earlier ones, and counts each liquid's cells.
void FillLiquids(const Layout& layout, CellGrid* grid) {
  grid->cellClass.assign(grid->owner.size(), 0);
  std::vector<int32_t> which(grid->owner.size(), -1);
  for (size_t l = 0; l < layout.liquids.size(); ++l) {
    const LayoutLiquid& liquid = layout.liquids[l];
    int32_t lo[3], hi[3];
    CellRange(*grid, liquid.min, liquid.max, lo, hi);
    for (int a = 0; a < 3; ++a) {
      // A box beyond the outermost plane covers no bounded cell.
      lo[a] = std::max(lo[a], 1);
      hi[a] = std::min(hi[a], grid->size[a] - 1);
    }
    for (int32_t k = lo[2]; k < hi[2]; ++k) {
      for (int32_t j = lo[1]; j < hi[1]; ++j) {
        for (int32_t i = lo[0]; i < hi[0]; ++i) {
          int64_t cell = CellIndex(*grid, i, j, k);
          if (grid->owner[static_cast<size_t>(cell)] < 0) continue;
          grid->cellClass[static_cast<size_t>(cell)] = static_cast<int8_t>(1 + liquid.kind);
          which[static_cast<size_t>(cell)] = static_cast<int32_t>(l);
        }
      }
    }
  }
  grid->liquidCells.assign(layout.liquids.size(), 0);
  for (int32_t l : which) {
    if (l >= 0) ++grid->liquidCells[static_cast<size_t>(l)];
  }
}

bool AnyOpen(const CellGrid& grid, const double p[3]) {
  int32_t cells[3][2];
  int counts[3];
  for (int a = 0; a < 3; ++a) counts[a] = CellsAt(grid, a, p[a], cells[a]);
  for (int i = 0; i < counts[0]; ++i) {
    for (int j = 0; j < counts[1]; ++j) {
      for (int k = 0; k < counts[2]; ++k) {
        int32_t c[3] = {cells[0][i], cells[1][j], cells[2][k]};
        if (CellOpen(grid, c)) return true;
      }
    }
  }
  return false;
}

// The sorted planes of one axis: the box faces, the face split lines and
// the liquids' faces (those outside the boxes' range are moved to its ends,
// where all is solid).
std::vector<int32_t> AxisPlanes(const Layout& layout, int a) {
  std::vector<int32_t> p;
  for (const LayoutBox& box : layout.boxes) {
    p.push_back(box.min[a]);
    p.push_back(box.max[a]);
  }
  int32_t low = *std::min_element(p.begin(), p.end());
  int32_t high = *std::max_element(p.begin(), p.end());
  int32_t first = static_cast<int32_t>(std::floor(static_cast<double>(low) / FaceSplitSpacing)) + 1;
  for (int32_t m = first * FaceSplitSpacing; m < high; m += FaceSplitSpacing) p.push_back(m);
  for (const LayoutLiquid& liquid : layout.liquids) {
    p.push_back(std::clamp(liquid.min[a], low, high));
    p.push_back(std::clamp(liquid.max[a], low, high));
  }
  std::sort(p.begin(), p.end());
  p.erase(std::unique(p.begin(), p.end()), p.end());
  return p;
}
}  // namespace

int64_t GridCellCount(const Layout& layout) {
  int64_t count = 1;
  for (int a = 0; a < 3; ++a) count *= static_cast<int64_t>(AxisPlanes(layout, a).size()) + 1;
  return count;
}

CellGrid BuildCellGrid(const Layout& layout) {
  CellGrid grid;
  for (int a = 0; a < 3; ++a) {
    grid.planes[a] = AxisPlanes(layout, a);
    const std::vector<int32_t>& p = grid.planes[a];
    for (int32_t x : p) grid.splitLine[a].push_back(x % FaceSplitSpacing == 0 ? 1 : 0);
    grid.size[a] = static_cast<int32_t>(p.size()) + 1;
  }
  grid.owner.assign(static_cast<size_t>(grid.size[0]) * grid.size[1] * grid.size[2], -1);
  for (size_t b = 0; b < layout.boxes.size(); ++b) {
    const LayoutBox& box = layout.boxes[b];
    int32_t lo[3], hi[3];
    CellRange(grid, box.min, box.max, lo, hi);
    for (int32_t k = lo[2]; k < hi[2]; ++k) {
      for (int32_t j = lo[1]; j < hi[1]; ++j) {
        for (int32_t i = lo[0]; i < hi[0]; ++i) grid.owner[CellIndex(grid, i, j, k)] = static_cast<int32_t>(b);
      }
    }
  }
  if (!layout.liquids.empty()) FillLiquids(layout, &grid);
  int32_t sx = grid.size[0] + 1, sy = grid.size[1] + 1, sz = grid.size[2] + 1;
  grid.openPrefix.assign(static_cast<size_t>(sx) * sy * sz, 0);
  auto at = [&](int32_t i, int32_t j, int32_t k) -> int32_t& {
    return grid.openPrefix[(static_cast<size_t>(k) * sy + j) * sx + i];
  };
  for (int32_t k = 1; k < sz; ++k) {
    for (int32_t j = 1; j < sy; ++j) {
      for (int32_t i = 1; i < sx; ++i) {
        int32_t open = grid.owner[CellIndex(grid, i - 1, j - 1, k - 1)] >= 0 ? 1 : 0;
        at(i, j, k) = open + at(i - 1, j, k) + at(i, j - 1, k) + at(i, j, k - 1) - at(i - 1, j - 1, k) -
                      at(i - 1, j, k - 1) - at(i, j - 1, k - 1) + at(i - 1, j - 1, k - 1);
      }
    }
  }
  return grid;
}

int64_t OpenCellCount(const CellGrid& grid, const int32_t lo[3], const int32_t hi[3]) {
  int32_t sx = grid.size[0] + 1, sy = grid.size[1] + 1;
  auto at = [&](int32_t i, int32_t j, int32_t k) -> int64_t {
    return grid.openPrefix[(static_cast<size_t>(k) * sy + j) * sx + i];
  };
  return at(hi[0], hi[1], hi[2]) - at(lo[0], hi[1], hi[2]) - at(hi[0], lo[1], hi[2]) -
         at(hi[0], hi[1], lo[2]) + at(lo[0], lo[1], hi[2]) + at(lo[0], hi[1], lo[2]) +
         at(hi[0], lo[1], lo[2]) - at(lo[0], lo[1], lo[2]);
}

bool SegmentOpen(const CellGrid& grid, const double p[3], const double q[3]) {
  // The parameters where the segment crosses grid planes cut it into pieces
  // that each lie in the closure of one cell (or of the cells beside a plane
  // the segment runs in); each piece is tested at its middle.
  double crossing[3];  // per axis: the parameter of the next plane crossing (2: none)
  size_t next[3];
  int step[3];
  for (int a = 0; a < 3; ++a) {
    const std::vector<int32_t>& planes = grid.planes[a];
    step[a] = q[a] > p[a] ? 1 : (q[a] < p[a] ? -1 : 0);
    if (step[a] > 0) {
      next[a] = static_cast<size_t>(std::upper_bound(planes.begin(), planes.end(), p[a]) - planes.begin());
    } else if (step[a] < 0) {
      next[a] = static_cast<size_t>(std::lower_bound(planes.begin(), planes.end(), p[a]) - planes.begin());
    } else {
      next[a] = 0;
    }
  }
  auto crossingAt = [&](int a) -> double {
    const std::vector<int32_t>& planes = grid.planes[a];
    if (step[a] > 0) {
      if (next[a] >= planes.size() || planes[next[a]] >= q[a]) return 2;
      return (planes[next[a]] - p[a]) / (q[a] - p[a]);
    }
    if (step[a] < 0) {
      if (next[a] == 0 || planes[next[a] - 1] <= q[a]) return 2;
      return (planes[next[a] - 1] - p[a]) / (q[a] - p[a]);
    }
    return 2;
  };
  for (int a = 0; a < 3; ++a) crossing[a] = crossingAt(a);
  double t0 = 0;
  while (t0 < 1) {
    int axis = 0;
    for (int a = 1; a < 3; ++a) {
      if (crossing[a] < crossing[axis]) axis = a;
    }
    double t1 = std::min(1.0, crossing[axis]);
    if (t1 - t0 > 1e-9) {
      double tm = 0.5 * (t0 + t1);
      double m[3];
      for (int a = 0; a < 3; ++a) m[a] = step[a] == 0 ? p[a] : p[a] + tm * (q[a] - p[a]);
      if (!AnyOpen(grid, m)) return false;
    }
    if (t1 >= 1) break;
    if (step[axis] > 0) {
      ++next[axis];
    } else {
      --next[axis];
    }
    crossing[axis] = crossingAt(axis);
    t0 = t1;
  }
  return true;
}

bool PointInsideOpen(const CellGrid& grid, const double p[3]) {
  int32_t cells[3][2];
  int counts[3];
  for (int a = 0; a < 3; ++a) counts[a] = CellsAt(grid, a, p[a], cells[a]);
  for (int i = 0; i < counts[0]; ++i) {
    for (int j = 0; j < counts[1]; ++j) {
      for (int k = 0; k < counts[2]; ++k) {
        int32_t c[3] = {cells[0][i], cells[1][j], cells[2][k]};
        if (!CellOpen(grid, c)) return false;
      }
    }
  }
  return true;
}
