// The entity text of lump 0: worldspawn, the player start, the lights and
// one entity per brush model ("model" "*N").
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkmap/layout.h"

// The text with its terminating 0 byte.
std::vector<uint8_t> BuildEntityText(const Layout& layout, const double start[3]);
