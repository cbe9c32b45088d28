// Reading the screenshots that xwd writes, for a 24-bit TrueColor screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row-major

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads an xwd file (ZPixmap, 8 bits per channel); false with the reason.
bool ReadXwd(const std::string& path, RgbImage& image, std::string& error);
