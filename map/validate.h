// Checks, once after loading, every invariant of MapData that the renderer
// relies on without testing it again per frame: indices and runs inside
// their arrays, offsets inside the byte lumps, at most 32 edges per face,
// textures with all four levels inside the texture lump, sky textures of
// 256 x 128, a node graph that is a tree, and brush models whose boxes are
// finite, whose faces and roots lie inside the map and whose trees share no
// node with another model's. A map that breaks one is refused through FatalError with a
// line that names the record and what is wrong.
#pragma once

#include <cstdint>
#include <string>

#include "map/map_data.h"

void ValidateMapData();

// "" when texture `index` of the directory can be drawn (its directory
// entry, its head and its four levels inside the texture lump, at least 8 x
// 8 texels), else what is wrong with it, as the loader reports it.
std::string TextureFault(const MapData& map, int32_t index);

// The deepest node path from the root, counted in nodes (0 for a root leaf).
// The loader refuses trees deeper than MaxTreeDepth.
inline constexpr int MaxTreeDepth = 4096;
