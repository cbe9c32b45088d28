// The texture lump: the chosen textures with four box-filtered mip levels,
// each texel the nearest palette entry.
#pragma once

#include <cstdint>
#include <vector>

// kinds: texture kinds in lump order. palette: 768 bytes.
std::vector<uint8_t> BuildTextureLump(const std::vector<int>& kinds, const std::vector<uint8_t>& palette);
