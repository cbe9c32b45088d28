// Portals: the openings between empty leaves that touch with a face of
// positive area, one per direction, and the leaves a line entering each
// portal could at most reach (moving monotonically along every axis).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/mkmap/bsp_tree.h"
#include "tools/mkmap/cell_grid.h"
#include "tools/mkmap/leaf_set.h"

using Polygon = std::vector<std::array<double, 3>>;

struct Portal {
  int32_t from;   // the leaf it leads out of
  int32_t to;     // the leaf it leads into
  int axis;       // the portal's plane is axis = position
  int sign;       // +1 when `to` lies on the + side
  Polygon polygon;
};

struct PortalGraph {
  std::vector<Portal> portals;
  std::vector<std::vector<int32_t>> byLeaf;  // per leaf: the portals leading out of it
  std::vector<LeafSet> mightSee;             // per portal
  std::vector<std::array<double, 6>> leafBoxes;  // per leaf: min x, y, z, max x, y, z
};

// The floods run on `threads` threads.
PortalGraph BuildPortalGraph(const CellGrid& grid, const BspTree& tree, int threads);
