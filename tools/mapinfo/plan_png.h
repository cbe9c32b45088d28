// vantry-mapinfo --plan FILE.png: the plan's SVG document drawn into a PNG
// with librsvg (and cairo), at the document's own size in pixels, so a plan
// opens in any image viewer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The PNG of svg; false with *error set when librsvg cannot draw it.
bool RasterisePlan(const std::string& svg, std::vector<uint8_t>* png, std::string* error);
