// Warnings about layouts that build but are probably not what was meant:
// open space in parts that do not touch, a map with no light that would be
// nearly black, a brush model in solid space and a viewer start point in
// solid space.
#pragma once

#include <string>
#include <vector>

#include "tools/mkmap/cell_grid.h"
#include "tools/mkmap/layout.h"

// Below this ambient level a map without lights is nearly black.
inline constexpr int DarkAmbientLevel = 40;

// At most this many separate parts are named one by one.
inline constexpr int MaxNamedParts = 10;

// One line per warning, each starting with the file (and line) it is about.
// start is where the map's player start is put; traceLights is false when
// the light is not traced (then nothing is dark).
std::vector<std::string> LayoutWarnings(const Layout& layout, const CellGrid& grid, const double start[3],
                                        bool traceLights);
