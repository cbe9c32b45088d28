// The limits of the map file's fields, checked as soon as each count is
// known, so that a layout too large for the file is refused before the long
// stages (light and visibility). The message names the box that takes the
// count past the limit: counts are charged to boxes (a face to the box its
// open side belongs to, a vertex to its first face, a leaf to the box of its
// first cell, a node to its first face) and summed in file order.
#pragma once

#include <cstddef>
#include <string>

#include "tools/mkmap/bsp_tree.h"
#include "tools/mkmap/cell_grid.h"
#include "tools/mkmap/face_mesh.h"
#include "tools/mkmap/face_rects.h"
#include "tools/mkmap/layout.h"

// Node and leaf references are signed 16-bit; face, vertex and face list
// indices unsigned 16-bit.
inline constexpr size_t MaxMapNodes = 32767;
inline constexpr size_t MaxMapLeaves = 32767;
inline constexpr size_t MaxMapPlanes = 32767;
inline constexpr size_t MaxMapFaces = 65535;
inline constexpr size_t MaxMapVertices = 65535;
inline constexpr size_t MaxMapFaceListEntries = 65535;

// The builder's own bound on the cell grid (MaxGridCells), before it is made.
bool CheckGridSize(const Layout& layout, std::string* error);

// Nodes, leaves and faces (the faces before outlines may split some).
bool CheckTreeLimits(const Layout& layout, const CellGrid& grid, const BspTree& tree,
                     const std::vector<FaceRect>& rects, std::string* error);

// Faces, vertices and face list entries once the outlines are built.
bool CheckMeshLimits(const Layout& layout, const CellGrid& grid, const std::vector<FaceRect>& rects,
                     const FaceMesh& mesh, std::string* error);
