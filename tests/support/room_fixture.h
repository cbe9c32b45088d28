// A small map built in code, for tests, benchmarks and fuzzing seeds: a
// closed cube room, open space x, y, z in [0, 256], six faces seen from
// inside (0: x = 0, 1: x = 256, 2: y = 0, 3: y = 256, 4: floor, 5: ceiling),
// one open leaf (leaf 1) beside the solid leaf 0, a one-byte visibility row,
// a 64 x 64 texture (a checker of 8-texel squares in indices 16 and 200),
// and light samples of 200 everywhere (a grid of 19 x 19 per face).
#pragma once

#include <cstdint>
#include <vector>

#include "map/map_data.h"

MapData RoomFixture();

// A texture lump of one width x height texture with its four levels (texel
// i of level L is i * 13 + L), named `name`.
std::vector<uint8_t> SingleTextureLump(const char* name, uint32_t width, uint32_t height);

// The room with a brush model: model 1, a chain of one node (node 6, the
// plane of face 0, with the solid leaf on both sides) holding face 0, a
// finite box, and a func_wall entity naming it ("*1").
MapData RoomWithBrushModel();

// The fixture's bytes as a version-29 file.
std::vector<uint8_t> RoomFixtureBytes();
