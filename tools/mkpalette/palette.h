// The project's own colours: a palette of sixteen ramps of sixteen shades and
// the colour map that darkens and brightens it. Both are computed, never
// read from anywhere, so every run gives the same bytes.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int PaletteBytes = 768;
inline constexpr int ColourMapRows = 64;
inline constexpr int ColourMapBytes = ColourMapRows * 256;

// 256 RGB entries; ramp r holds indices 16r .. 16r + 15, dark to bright.
// Index 0 is black and index 15 white.
std::vector<uint8_t> MakePalette();

// The palette index nearest to (r, g, b) by squared RGB distance; the lowest
// index wins a tie. Indices below `first` are not chosen (1 keeps index 0
// free to mean see-through).
int NearestPaletteIndex(const std::vector<uint8_t>& palette, int r, int g, int b, int first = 0);

// 64 rows of 256: row r, column j is the entry nearest to colour j scaled by
// (63 - r) / 32, each channel rounded and clamped to 255. Row 0 is the
// brightest, row 63 black.
std::vector<uint8_t> MakeColourMap(const std::vector<uint8_t>& palette);
