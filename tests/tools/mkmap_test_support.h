// Helpers for the map builder and palette tool tests: running the built
// tools, building layouts in the process, and reading light samples back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map/map_data.h"
#include "tests/support/test_support.h"
#include "tools/mkmap/build_map.h"

// The built executables (paths come from the build).
std::string MkMapPath();
std::string MkPalettePath();
std::string RenderPath();


// Builds layout text with the builder library; fails the test on an error.
MapData BuildLayoutText(const std::string& text, const BuildOptions& options = BuildOptions{});

// Loads map data through the loader's validation; returns the fatal status
// (0 when it loaded) and the report in *report.
int LoadBuiltMap(const MapData& map, std::string* report);

// The faces of the loaded map on the plane `axis` = position seen from the
// open side `side`, whose outline's bounds contain point (on that plane).
int32_t FindFaceAt(int axis, float position, int side, const float point[3]);

// The light sample of loaded face `face` nearest to world point `point`.
int SampleAt(int32_t face, const float point[3]);

// The text of the repository's demo layout.
std::string DemoLayoutText();

// Renders frame 0 of a map with vantry-render; returns the 64000 palette
// indices (empty when it failed).
std::vector<uint8_t> RenderFrame0(const std::string& map, const std::string& colourFolder,
                                  const std::string& position, const std::string& angles);
