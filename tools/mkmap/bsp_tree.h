// The BSP tree of a cell grid: axis-aligned splitting planes on grid planes,
// empty leaves that are boxes of open cells, and solid space as leaf 0.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkmap/cell_grid.h"

// Cells [lo, hi) per axis.
struct CellRegion {
  int32_t lo[3];
  int32_t hi[3];
};

struct TreeNode {
  int axis;
  int32_t split;        // the plane lies between cells split - 1 and split
  int32_t position;     // its world coordinate: grid.planes[axis][split - 1]
  int32_t children[2];  // 0: front (cells >= split), 1: back; >= 0 node, < 0 ~leaf
  CellRegion region;
};

struct BspTree {
  std::vector<TreeNode> nodes;    // node 0 is the root when there is a node
  std::vector<CellRegion> leaves;  // leaf 0 is the solid leaf; its region is unused
  std::vector<int32_t> cellLeaf;   // per cell: its empty leaf, or 0 when solid
  int32_t root = -1;               // node index, or ~leaf
};

BspTree BuildBspTree(const CellGrid& grid);

// The world box of an empty leaf's cells.
void LeafWorldBox(const CellGrid& grid, const CellRegion& region, int32_t min[3], int32_t max[3]);
