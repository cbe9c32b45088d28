// Fills MapData's records from the built tree, faces, light and visibility.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map/map_data.h"
#include "tools/mkmap/bsp_tree.h"
#include "tools/mkmap/cell_grid.h"
#include "tools/mkmap/face_mesh.h"
#include "tools/mkmap/face_rects.h"
#include "tools/mkmap/light_samples.h"

// Margins added around leaf and node boxes: frustum culling must never drop
// something that is inside.
inline constexpr int32_t LeafBoxMargin = 1;
inline constexpr int32_t NodeBoxMargin = 8;

struct MapParts {
  const CellGrid* grid;
  const BspTree* tree;
  const std::vector<FaceRect>* rects;
  const FaceMesh* mesh;
  const std::vector<SurfaceInfo>* faceInfos;  // per face
  const FaceLight* light;
  const std::vector<uint8_t>* visibility;      // empty: none
  const std::vector<int32_t>* visibilityRows;  // per leaf (when visibility is not empty)
};

// The planes, nodes, leaves, faces, surface infos, face list, vertices,
// edges, edge list, aux nodes and model 0. False with *error set when the
// map exceeds a capacity of the file's fields.
bool AssembleMapRecords(const MapParts& parts, MapData* map, std::string* error);
