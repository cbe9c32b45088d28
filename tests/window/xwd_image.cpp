// Decodes xwd files: a big-endian header of 32-bit fields, the window name,
// the colour map, then the pixels in the server's byte order.
#include "tests/window/xwd_image.h"

#include <bit>
#include <fstream>
#include <iterator>

namespace {
// Field positions in the header, counted in 32-bit words.
enum Field {
  HeaderSize = 0,
  Version = 1,
  PixmapFormat = 2,
  Width = 4,
  Height = 5,
  ByteOrder = 7,
  BitsPerPixel = 11,
  BytesPerLine = 12,
  RedMask = 14,
  GreenMask = 15,
  BlueMask = 16,
  ColourCount = 19,
  FieldCount = 25
};
constexpr uint32_t ZPixmap = 2;
constexpr size_t ColourEntryBytes = 12;

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint32_t Channel(uint32_t pixel, uint32_t mask) { return (pixel & mask) >> std::countr_zero(mask); }
}  // namespace

bool ReadXwd(const std::string& path, RgbImage& image, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
  if (data.size() < FieldCount * 4) {
    error = "no xwd header in " + path;
    return false;
  }
  auto field = [&](Field f) { return BigEndian32(&data[f * 4]); };
  uint32_t bitsPerPixel = field(BitsPerPixel);
  uint32_t masks[3] = {field(RedMask), field(GreenMask), field(BlueMask)};
  if (field(Version) != 7 || field(PixmapFormat) != ZPixmap ||
      (bitsPerPixel != 24 && bitsPerPixel != 32)) {
    error = "unsupported xwd layout";
    return false;
  }
  for (uint32_t mask : masks) {
    if (std::popcount(mask) != 8) {
      error = "not an 8-bit-per-channel TrueColor image";
      return false;
    }
  }
  size_t width = field(Width), height = field(Height), bytesPerLine = field(BytesPerLine);
  size_t start = field(HeaderSize) + field(ColourCount) * ColourEntryBytes;
  if (bytesPerLine < width * (bitsPerPixel / 8) || start + bytesPerLine * height > data.size()) {
    error = "truncated xwd file";
    return false;
  }
  // Pixels are packed at bits_per_pixel (xwd writes Xvfb's 24-bit screen
  // with 3 bytes each) and each row is padded to bytes_per_line.
  bool lsbFirst = field(ByteOrder) == 0;
  size_t bytesPerPixel = bitsPerPixel / 8;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.assign(width * height, 0);
  for (size_t y = 0; y < height; ++y) {
    for (size_t x = 0; x < width; ++x) {
      const uint8_t* p = &data[start + y * bytesPerLine + x * bytesPerPixel];
      uint32_t pixel = 0;
      for (size_t i = 0; i < bytesPerPixel; ++i) {
        size_t shift = 8 * (lsbFirst ? i : bytesPerPixel - 1 - i);
        pixel |= uint32_t{p[i]} << shift;
      }
      image.pixels[y * width + x] =
          Channel(pixel, masks[0]) << 16 | Channel(pixel, masks[1]) << 8 | Channel(pixel, masks[2]);
    }
  }
  return true;
}
