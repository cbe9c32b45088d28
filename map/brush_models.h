// Which brush models (models 1..n) a map shows: those that an entity names
// with "model" "*N". The key must be '*' and the decimal number of a model
// the map has; "*0" is the world, and any other value ("*99" in a map of
// four models, "*x", a file name) names no brush model, so that entity
// shows nothing (it is not a reason to refuse the map). Entities whose class
// begins with "trigger_" are invisible volumes: their models are not drawn,
// and neither are models no entity names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map/entities.h"

struct BrushModelUse {
  int32_t entity;         // index in the entity list
  std::string className;
  std::string modelKey;   // the "model" value as written
  int32_t model;          // 1..modelCount - 1, or -1 when the key names no brush model
  bool drawn;             // the entity shows its model (not a trigger)
};

// Every entity with a "model" key whose value starts with '*', in order.
std::vector<BrushModelUse> FindBrushModelUses(const EntityList& list, int32_t modelCount);

// Per model index (0..modelCount - 1): 1 when an entity that is drawn names
// it. Element 0, the world, is 0: it is always drawn, as the tree's root.
std::vector<uint8_t> DrawnBrushModels(const EntityList& list, int32_t modelCount);
