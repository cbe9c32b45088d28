// vantry-mapinfo --plan: the loaded map drawn from above as an SVG document,
// for reading off positions for the viewer's --position. Floors are filled
// and shaded by height (hover one for its height), walls are outlines; the
// player start with its facing, the lights and the viewer's default start
// are marked, and a grid labelled in map units runs over the whole plan.
// x grows to the right and y upwards, as on a map.
#pragma once

#include <string>

#include "tools/mapinfo/map_summary.h"

// mapName titles the picture (the file's name, say).
std::string PlanSvg(const MapSummary& summary, const std::string& mapName);
