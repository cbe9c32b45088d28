// Write access to MapData, for the loader's own files only.
#pragma once

#include "map/map_data.h"

inline MapData& MutableMap() { return map_detail::instance; }
