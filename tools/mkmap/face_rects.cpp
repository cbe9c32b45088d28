// Collects the boundary cell faces of each node and merges them greedily into
// rectangles.
#include "tools/mkmap/face_rects.h"

#include <algorithm>

#include "tools/mkmap/layout.h"
#include "tools/mkmap/texture_names.h"

namespace {
// The cell on the open side of a face piece at cross-section cell (j, k).
void OpenCell(const FaceRect& rect, int32_t j, int32_t k, int32_t cell[3]) {
  cell[rect.axis] = rect.side == 0 ? rect.split : rect.split - 1;
  cell[FaceAxisU(rect.axis)] = j;
  cell[FaceAxisV(rect.axis)] = k;
}

// The texture of a liquid surface seen from a cell of class `own` towards
// one of class `other` (different classes, one of them a liquid): the
// liquid beyond it, or the one the viewer is in.
int LiquidSurfaceTexture(int own, int other) {
  int liquid = other != 0 ? other : own;
  return WaterTexture + liquid - 1;
}

// Marks, per cross-section cell of the node, the texture + 1 of a boundary
// piece seen from `side`, or 0.
std::vector<int> BoundaryMask(const CellGrid& grid, const Layout& layout, const TreeNode& node, int side) {
  int a = node.axis, b = FaceAxisU(a), c = FaceAxisV(a);
  int32_t nb = node.region.hi[b] - node.region.lo[b];
  int32_t nc = node.region.hi[c] - node.region.lo[c];
  std::vector<int> mask(static_cast<size_t>(nb) * nc, 0);
  for (int32_t k = 0; k < nc; ++k) {
    for (int32_t j = 0; j < nb; ++j) {
      int32_t front[3], back[3];
      front[a] = node.split;
      back[a] = node.split - 1;
      front[b] = back[b] = node.region.lo[b] + j;
      front[c] = back[c] = node.region.lo[c] + k;
      const int32_t* open = side == 0 ? front : back;
      const int32_t* solid = side == 0 ? back : front;
      if (!CellOpen(grid, open)) continue;
      int64_t openIndex = CellIndex(grid, open[0], open[1], open[2]);
      if (CellOpen(grid, solid)) {
        // Open on both sides: a liquid's surface when the classes differ,
        // with a face for each side.
        int own = CellClass(grid, openIndex);
        int other = CellClass(grid, CellIndex(grid, solid[0], solid[1], solid[2]));
        if (own != other) mask[static_cast<size_t>(k) * nb + j] = LiquidSurfaceTexture(own, other) + 1;
        continue;
      }
      int32_t owner = grid.owner[static_cast<size_t>(openIndex)];
      int surface = a != 2 ? SurfaceWall : (side == 0 ? SurfaceFloor : SurfaceCeiling);
      mask[static_cast<size_t>(k) * nb + j] = layout.boxes[static_cast<size_t>(owner)].textures[surface] + 1;
    }
  }
  return mask;
}
}  // namespace

void FindFaceLeaves(const CellGrid& grid, const BspTree& tree, FaceRect* rect) {
  rect->leaves.clear();
  for (int32_t k = rect->lo[1]; k < rect->hi[1]; ++k) {
    for (int32_t j = rect->lo[0]; j < rect->hi[0]; ++j) {
      int32_t cell[3];
      OpenCell(*rect, j, k, cell);
      rect->leaves.push_back(tree.cellLeaf[CellIndex(grid, cell[0], cell[1], cell[2])]);
    }
  }
  std::sort(rect->leaves.begin(), rect->leaves.end());
  rect->leaves.erase(std::unique(rect->leaves.begin(), rect->leaves.end()), rect->leaves.end());
}

void FaceWorldRect(const CellGrid& grid, const FaceRect& rect, int32_t min[2], int32_t max[2]) {
  int axes[2] = {FaceAxisU(rect.axis), FaceAxisV(rect.axis)};
  for (int i = 0; i < 2; ++i) {
    min[i] = CellLow(grid, axes[i], rect.lo[i]);
    max[i] = CellHigh(grid, axes[i], rect.hi[i] - 1);
  }
}

std::vector<FaceRect> BuildFaceRects(const Layout& layout, const CellGrid& grid, const BspTree& tree) {
  std::vector<FaceRect> rects;
  for (size_t n = 0; n < tree.nodes.size(); ++n) {
    const TreeNode& node = tree.nodes[n];
    int a = node.axis, b = FaceAxisU(a), c = FaceAxisV(a);
    int32_t nb = node.region.hi[b] - node.region.lo[b];
    int32_t nc = node.region.hi[c] - node.region.lo[c];
    for (int side = 0; side < 2; ++side) {
      std::vector<int> mask = BoundaryMask(grid, layout, node, side);
      auto at = [&](int32_t j, int32_t k) -> int& { return mask[static_cast<size_t>(k) * nb + j]; };
      for (int32_t k = 0; k < nc; ++k) {
        for (int32_t j = 0; j < nb; ++j) {
          int t = at(j, k);
          if (t == 0) continue;
          int32_t j1 = j + 1;
          while (j1 < nb && at(j1, k) == t && !grid.splitLine[b][node.region.lo[b] + j1 - 1]) ++j1;
          int32_t k1 = k + 1;
          while (k1 < nc && !grid.splitLine[c][node.region.lo[c] + k1 - 1]) {
            bool whole = true;
            for (int32_t jj = j; jj < j1 && whole; ++jj) whole = at(jj, k1) == t;
            if (!whole) break;
            ++k1;
          }
          for (int32_t kk = k; kk < k1; ++kk) {
            for (int32_t jj = j; jj < j1; ++jj) at(jj, kk) = 0;
          }
          FaceRect rect{};
          rect.node = static_cast<int32_t>(n);
          rect.axis = a;
          rect.split = node.split;
          rect.position = node.position;
          rect.side = side;
          rect.lo[0] = node.region.lo[b] + j;
          rect.hi[0] = node.region.lo[b] + j1;
          rect.lo[1] = node.region.lo[c] + k;
          rect.hi[1] = node.region.lo[c] + k1;
          rect.texture = t - 1;
          FindFaceLeaves(grid, tree, &rect);
          rects.push_back(rect);
        }
      }
    }
  }
  return rects;
}
