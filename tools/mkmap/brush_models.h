// Brush models: each door, wall and trigger of a layout is a solid box that
// becomes a model of its own (model 1, 2, ... in file order), with its own
// faces, nodes, leaf, light samples and model record, appended after the
// world's records so that the world (model 0) keeps every index it has in a
// map without models. The world's tree, leaves and visibility ignore the
// models: only an entity that names a model ("model" "*N") shows it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "map/map_data.h"
#include "tools/mkmap/layout.h"
#include "tools/mkmap/light_samples.h"

// One face of a brush model: a rectangle on a side of its box, seen from
// outside the box, cut on the face split lines like the world's faces.
struct ModelFace {
  int32_t model;  // index in layout.models
  int32_t node;   // the model's node it lies on, 0..5
  int axis;
  int32_t position;
  int side;  // 0: seen from the front (+axis), 1: from the back
  int32_t min[2];
  int32_t max[2];  // on axes FaceAxisU(axis) and FaceAxisV(axis)
  int texture;     // texture kind
};

// Every model's faces, model by model and node by node: the model's tree
// cuts off the box's outside at x = X0, x = X1, y = Y0, ... in that order.
std::vector<ModelFace> BuildModelFaces(const Layout& layout);

// The face's outline, clockwise from outside the box.
std::array<std::array<int32_t, 3>, 4> ModelFaceOutline(const ModelFace& face);

// The face as the light sees it.
LitFace ModelLitFace(const ModelFace& face, bool lit);

// Appends the models' records to a map that holds the world's: planes (each
// axis and position once), vertices, edges, edge list, faces, nodes, aux
// nodes, one empty leaf per model and the model records. infos and
// lightOffsets are per model face. False with *error naming the model's
// line when a field of the file would overflow.
bool AppendBrushModels(const Layout& layout, const std::vector<ModelFace>& faces,
                       const std::vector<SurfaceInfo>& infos, const std::vector<int32_t>& lightOffsets,
                       MapData* map, std::string* error);
