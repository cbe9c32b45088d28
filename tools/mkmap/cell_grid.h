// The open space of a layout as a rectilinear grid of cells: every box and
// liquid coordinate (and every multiple of the face split spacing inside the
// map) is a grid plane on its axis, so each cell is either wholly open or
// wholly solid, and wholly liquid or not. One layer of unbounded solid cells
// surrounds the grid.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkmap/layout.h"

// Faces never span more than this many units on an axis, so that no light
// extent exceeds 256 texels; multiples of it are grid planes.
inline constexpr int32_t FaceSplitSpacing = 240;

struct CellGrid {
  // Sorted plane positions per axis. Cell c on axis a spans
  // (planes[a][c - 1], planes[a][c]); cell 0 and the last cell are unbounded.
  std::vector<int32_t> planes[3];
  // Per plane: 1 when it is a multiple of FaceSplitSpacing (faces are split
  // there).
  std::vector<uint8_t> splitLine[3];
  int32_t size[3] = {0, 0, 0};  // cells per axis: planes[a].size() + 1
  // Per cell: the last layout box containing it, or -1 for solid cells.
  std::vector<int32_t> owner;
  // Inclusive prefix counts of open cells, (size + 1) per axis.
  std::vector<int32_t> openPrefix;
  // Only when the layout has liquids: per cell 0 for empty (and solid)
  // cells, 1 + LiquidKind for open cells inside a liquid's box (the last
  // one); and per liquid statement the open cells it made liquid.
  std::vector<int8_t> cellClass;
  std::vector<int64_t> liquidCells;
};

// What fills an open cell: 0 nothing, 1 + LiquidKind a liquid. Faces lie
// where open space meets solid space or another class.
inline int CellClass(const CellGrid& grid, int64_t index) {
  return grid.cellClass.empty() ? 0 : grid.cellClass[static_cast<size_t>(index)];
}

// The largest grid the builder takes on (about 12 bytes per cell).
inline constexpr int64_t MaxGridCells = int64_t{1} << 24;

// The number of cells BuildCellGrid would make for the layout.
int64_t GridCellCount(const Layout& layout);

CellGrid BuildCellGrid(const Layout& layout);

inline int64_t CellIndex(const CellGrid& grid, int32_t i, int32_t j, int32_t k) {
  return (static_cast<int64_t>(k) * grid.size[1] + j) * grid.size[0] + i;
}

inline bool CellOpen(const CellGrid& grid, const int32_t c[3]) {
  return grid.owner[CellIndex(grid, c[0], c[1], c[2])] >= 0;
}

// Bounds of cell c on axis a (only for bounded cells, 1 .. size - 2).
inline int32_t CellLow(const CellGrid& grid, int a, int32_t c) { return grid.planes[a][c - 1]; }
inline int32_t CellHigh(const CellGrid& grid, int a, int32_t c) { return grid.planes[a][c]; }

// Open cells in the cell range [lo, hi) per axis.
int64_t OpenCellCount(const CellGrid& grid, const int32_t lo[3], const int32_t hi[3]);

// True when every point of the segment lies in the closure of the open space
// (touching a wall counts as open).
bool SegmentOpen(const CellGrid& grid, const double p[3], const double q[3]);

// True when every cell whose closure holds the point is open: the point lies
// inside open space, not on or in a wall.
bool PointInsideOpen(const CellGrid& grid, const double p[3]);
