// Procedural drawings of the built-in textures, in RGB, tiling seamlessly.
#pragma once

#include <cstdint>
#include <vector>

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3, row 0 first
};

// The drawing of texture kind `kind` (see texture_names.h).
RgbImage DrawTexture(int kind);
