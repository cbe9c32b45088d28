/*
 * Stores the single shading table that ColourMap() points into.
 */
#include "texture/colour_map.h"

#include <cstring>

uint8_t texture_detail::colourMap[ColourMapBytes];

void LoadColourMap(const uint8_t bytes[ColourMapBytes]) {
  std::memcpy(texture_detail::colourMap, bytes, ColourMapBytes);
}
