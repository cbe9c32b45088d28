// The inverse of the loader: a MapData turned into the bytes of a version-29
// map file (little-endian, the fifteen lumps in lump order, each 4-byte
// aligned). Used by the map builder and by test fixtures.
#pragma once

#include <cstdint>
#include <vector>

#include "map/map_data.h"

// The counts of `map` are taken from its vectors' sizes.
std::vector<uint8_t> SerializeMap(const MapData& map, int32_t version = MapVersion);
