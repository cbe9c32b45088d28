// The outlines of the faces: shared vertices, shared edges and edge
// references, clockwise as seen from the open side. Every vertex of any face
// that lies on another face's side is part of that face's outline too, so
// faces meet without T-junctions (and without cracks on screen).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/mkmap/bsp_tree.h"
#include "tools/mkmap/cell_grid.h"
#include "tools/mkmap/face_rects.h"

struct FaceMesh {
  std::vector<std::array<int32_t, 3>> vertices;
  std::vector<std::array<int32_t, 2>> edges;  // edge 0 is a dummy: 0 has no negative
  std::vector<int32_t> edgeRefs;              // r >= 0: edge r forwards; r < 0: edge -r backwards
  std::vector<int32_t> firstRef;              // per face
  std::vector<int32_t> refCount;              // per face
};

inline constexpr int MaxOutlinePoints = 32;

// The four corners of an axis-aligned rectangle on the plane axis = position
// (min and max on axes FaceAxisU and FaceAxisV), clockwise as seen from
// `side` (0: the front, +axis; 1: the back).
std::array<std::array<int32_t, 3>, 4> ClockwiseCorners(int axis, int32_t position, int side, const int32_t min[2],
                                                       const int32_t max[2]);

// Splits the rectangles whose outline would exceed MaxOutlinePoints (the
// pieces stay in place, so faces remain grouped by node), then builds the
// outlines of all of them.
FaceMesh BuildFaceMesh(const CellGrid& grid, const BspTree& tree, std::vector<FaceRect>* rects);
