// Builds the palette ramps and the colour map from fixed base colours.
#include "tools/mkpalette/palette.h"

#include <algorithm>
#include <cmath>

namespace {
struct Rgb {
  int r, g, b;
};

// The brightest ordinary shade of each ramp (shade 13); shades 14 and 15 go
// towards white. Ramp 0 is the grey ramp and is built separately.
constexpr Rgb rampBase[16] = {
    {255, 255, 255},  // greys
    {190, 84, 62},    // brick red
    {225, 44, 38},    // red
    {235, 140, 45},   // orange
    {236, 214, 66},   // yellow
    {160, 160, 78},   // olive
    {72, 180, 72},    // green
    {60, 172, 160},   // teal
    {120, 178, 232},  // sky blue
    {66, 86, 214},    // blue
    {148, 76, 196},   // purple
    {232, 128, 182},  // pink
    {214, 192, 142},  // sand
    {160, 104, 58},   // wood brown
    {146, 160, 180},  // steel
    {250, 232, 200},  // pale warm
};

uint8_t Channel(double value) {
  long v = std::lround(value);
  return static_cast<uint8_t>(std::clamp(v, 0L, 255L));
}
}  // namespace

std::vector<uint8_t> MakePalette() {
  std::vector<uint8_t> palette(PaletteBytes);
  for (int ramp = 0; ramp < 16; ++ramp) {
    for (int shade = 0; shade < 16; ++shade) {
      uint8_t* entry = &palette[3 * (16 * ramp + shade)];
      if (ramp == 0) {
        entry[0] = entry[1] = entry[2] = static_cast<uint8_t>(17 * shade);
        continue;
      }
      const Rgb& base = rampBase[ramp];
      const int channels[3] = {base.r, base.g, base.b};
      for (int c = 0; c < 3; ++c) {
        double value = shade <= 13 ? channels[c] * (shade + 1) / 14.0
                                   : channels[c] + (255 - channels[c]) * 0.3 * (shade - 13);
        entry[c] = Channel(value);
      }
    }
  }
  return palette;
}

int NearestPaletteIndex(const std::vector<uint8_t>& palette, int r, int g, int b, int first) {
  int best = first;
  long bestDistance = -1;
  for (int i = first; i < 256; ++i) {
    long dr = palette[3 * i] - r;
    long dg = palette[3 * i + 1] - g;
    long db = palette[3 * i + 2] - b;
    long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

std::vector<uint8_t> MakeColourMap(const std::vector<uint8_t>& palette) {
  std::vector<uint8_t> map(ColourMapBytes);
  for (int row = 0; row < ColourMapRows; ++row) {
    double scale = (63 - row) / 32.0;
    for (int j = 0; j < 256; ++j) {
      int rgb[3];
      for (int c = 0; c < 3; ++c) rgb[c] = Channel(palette[3 * j + c] * scale);
      map[256 * row + j] = static_cast<uint8_t>(NearestPaletteIndex(palette, rgb[0], rgb[1], rgb[2]));
    }
  }
  return map;
}
