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

// The entity text most tests use: a named world, the player start at
// (64, 192, 32) facing 45 degrees, two lights and an entity without a class.
extern const char* const DressedEntities;
