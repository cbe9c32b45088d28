// The map seen from above: every face projected onto the x-y plane, sorted
// so that drawing them in order paints what is higher over what is lower.
// A face whose visible side looks up (floors, ramps, tops of steps) is a
// floor, filled; a face standing upright is a wall, drawn as its outline;
// faces that look down (ceilings) cannot be seen from above and are left
// out. The surface of a liquid that looks up is a liquid, filled in its
// colour over what lies below it. Faces of brush models are not part of the
// world's plan: the plan draws the models by their boxes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "map/map_data.h"
#include "map/texture_kinds.h"

enum class PlanFaceKind { Floor, Wall, Liquid };

struct PlanFace {
  PlanFaceKind kind;
  int32_t face;
  std::vector<std::array<float, 2>> outline;  // x, y of each vertex
  float low, high;  // lowest and highest z of the face
  TextureKind texture;  // of a liquid: which one
};

struct PlanGeometry {
  std::vector<PlanFace> faces;  // in drawing order
  bool hasFloors = false;
  float floorLow = 0, floorHigh = 0;  // range of the floors' heights
};

PlanGeometry ProjectFaces(const MapData& map);

// The height that shades a floor: the middle of its z range.
inline float FloorHeight(const PlanFace& face) { return face.low + (face.high - face.low) / 2; }
