// The map builder: a layout in, a complete MapData out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "map/map_data.h"
#include "tools/mkmap/layout.h"

struct BuildOptions {
  bool visibility = true;  // false: no visibility data, every leaf sees all
  bool light = true;       // false: every light sample is FlatLightLevel
  std::vector<uint8_t> palette;  // 768 bytes to match textures to; empty: the project's palette
  int threads = 1;               // for the light and the visibility
  // Called now and then during the long stages with the stage's name and
  // how far it is ("light", 120, 4000: faces; "visibility": leaves).
  std::function<void(const char* stage, int64_t done, int64_t total)> progress;
};

struct BuildStats {
  int32_t emptyLeaves = 0;
  int32_t portals = 0;
  double averageVisible = 0;  // leaves each empty leaf sees, on average
  int32_t leavesAtFlowLimit = 0;  // leaves that see all their candidates (MaxFlowSteps)
  std::vector<std::string> warnings;  // one line each (LayoutWarnings)
};

// False with *error set to one line when the layout cannot be built (a light
// or the start outside open space, or a limit of the format exceeded, found
// before the long stages begin).
bool BuildMap(const Layout& layout, const BuildOptions& options, MapData* map, BuildStats* stats,
              std::string* error);

// Where the player starts: the layout's start, else the viewer's default
// (500, 240, 100) when that is inside open space, else the middle of the
// first box's lower part.
void ChooseStart(const Layout& layout, bool defaultIsOpen, double start[3]);
