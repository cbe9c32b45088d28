// The light-shading colour map: 64 rows of 256 palette indices. The byte at
// row r, column j shows palette colour j at light level r; row 0 is the
// brightest, row 63 the darkest. Filled once at start-up, read by surface
// building.
#pragma once

#include <cstdint>

inline constexpr int ColourMapRows = 64;
inline constexpr int ColourMapBytes = ColourMapRows * 256;

void LoadColourMap(const uint8_t bytes[ColourMapBytes]);

namespace texture_detail {
extern uint8_t colourMap[ColourMapBytes];
}

inline const uint8_t* ColourMap() { return texture_detail::colourMap; }
