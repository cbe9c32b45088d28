// Procedural drawings of the built-in textures, in RGB, tiling seamlessly:
// the wall textures, the sky (256 x 128: the near layer on the left, the far
// layer on the right, each tiling on its own), the liquids, the trigger
// texture and the frames of the animated sets.
#pragma once

#include <cstdint>
#include <vector>

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3, row 0 first
  // Empty, or per texel 1 where the texture is see-through: those texels
  // become palette index 0, which no other texel of the texture uses (the
  // near layer of the sky).
  std::vector<uint8_t> seeThrough;
};

// The drawing of texture kind `kind` (see texture_names.h).
RgbImage DrawTexture(int kind);
