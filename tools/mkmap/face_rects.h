// The faces of the map as rectangles of grid cells on their nodes' planes:
// every piece of boundary between an open and a solid cell, and each side of
// a liquid's surface (between open cells of different classes), belongs to
// the node whose plane separates the two cells, and the pieces of one node, side
// and texture are merged into rectangles that never cross a face split line.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkmap/bsp_tree.h"
#include "tools/mkmap/cell_grid.h"
#include "tools/mkmap/layout.h"

struct FaceRect {
  int32_t node;
  int axis;               // the plane's axis; the rectangle spans the other two
  int32_t split;          // the plane lies between cells split - 1 and split
  int32_t position;       // the plane's world coordinate
  int side;               // 0: the open side is the front (+axis), 1: the back
  int32_t lo[2], hi[2];   // cells [lo, hi) on axes (axis + 1) % 3 and (axis + 2) % 3
  int texture;            // texture kind
  std::vector<int32_t> leaves;  // the empty leaves it bounds, ascending
};

// The other two axes of a face on axis a, in right-handed order.
inline int FaceAxisU(int a) { return (a + 1) % 3; }
inline int FaceAxisV(int a) { return (a + 2) % 3; }

// All faces, grouped by node in node order.
std::vector<FaceRect> BuildFaceRects(const Layout& layout, const CellGrid& grid, const BspTree& tree);

// Recomputes rect->leaves from the cells the rectangle covers.
void FindFaceLeaves(const CellGrid& grid, const BspTree& tree, FaceRect* rect);

// The world bounds of the rectangle: min and max on axes u and v.
void FaceWorldRect(const CellGrid& grid, const FaceRect& rect, int32_t min[2], int32_t max[2]);
