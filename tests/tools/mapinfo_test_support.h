// Shared by the vantry-mapinfo tests: running the program with its two
// output streams apart, and the room fixture dressed with entity text, a
// texture name and a raised platform.
#pragma once

#include <string>
#include <vector>

#include "map/map_data.h"
#include "tests/support/test_support.h"

using MapInfoRun = ProgramRun;

// Runs vantry-mapinfo with arguments (already quoted for the shell).
MapInfoRun RunMapInfoSplit(const std::string& arguments);

// The room fixture (open x, y, z in 0..256) with the given entity text
// (a 0 byte is appended).
MapData RoomWithEntities(const std::string& entityText);

// Adds an upward face at z = 128 over x 64..128, y 160..224 (face 6); the
// tree does not list it, the plan draws it.
void AddPlatform(MapData* map);

// A small map from the map builder with sky, water, lava, the animated
// panel and three brush models: a room x, y 0..256, z 0..128 under a
// skylight (x, y 64..192, up to z 192: 5 sky faces); a water pit
// x, y 0..128 filled to z -16 and a lava pit x, y 128..224 filled to z -8
// (2 faces each, one per side); an alcove x 256..280, y 96..160 lined with
// +0panel (3 faces); model 1 a func_door x 96..160, y 200..216, z 0..96;
// model 2 a func_wall x 8..24, y 200..240, z 0..64; model 3 a
// trigger_multiple x 200..248, y 8..56, z 0..64 (6 faces each). Entities:
// worldspawn, player start, one light, then the three models' (3, 4, 5).
MapData FeatureRoom();

// The entity text most tests use: a named world, the player start at
// (64, 192, 32) facing 45 degrees, two lights and an entity without a class.
extern const char* const DressedEntities;
