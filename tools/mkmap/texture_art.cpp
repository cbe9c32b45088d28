// Draws bricks, stone blocks, floor tiles, planks, a grating, metal plates,
// concrete and marble from integer hashes, so every run draws the same
// texels.
#include "tools/mkmap/texture_art.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/mkmap/texture_names.h"

namespace {
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

// 0 .. 1 from a hash.
double Random(uint32_t x, uint32_t y, uint32_t seed) { return Hash(x, y, seed) / 4294967296.0; }

// Smooth value noise in 0 .. 1 on a lattice of `cell` texels that wraps
// after `wrapX` and `wrapY` lattice cells.
double Noise(double x, double y, double cell, int wrapX, int wrapY, uint32_t seed) {
  double fx = x / cell, fy = y / cell;
  int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  double tx = fx - ix, ty = fy - iy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  auto at = [&](int i, int j) {
    return Random(static_cast<uint32_t>(((i % wrapX) + wrapX) % wrapX),
                  static_cast<uint32_t>(((j % wrapY) + wrapY) % wrapY), seed);
  };
  double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
  double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
  return top + (bottom - top) * ty;
}

// Two octaves of noise that tile over the whole image.
double Fractal(const RgbImage& image, int x, int y, double cell, uint32_t seed) {
  int wx = std::max(1, static_cast<int>(image.width / cell));
  int wy = std::max(1, static_cast<int>(image.height / cell));
  double coarse = Noise(x, y, cell, wx, wy, seed);
  double fine = Noise(x, y, cell / 2, 2 * wx, 2 * wy, seed + 1);
  return 0.65 * coarse + 0.35 * fine;
}

void Put(RgbImage* image, int x, int y, double r, double g, double b) {
  uint8_t* p = &image->rgb[3 * (static_cast<size_t>(y) * image->width + x)];
  const double c[3] = {r, g, b};
  for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(std::clamp(std::lround(c[i]), 0L, 255L));
}

RgbImage Blank(int width, int height) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
  return image;
}

// Running-bond blocks: w x h blocks, every other row shifted by `shift`,
// joints `joint` texels wide. Calls paint(x, y, inJoint, blockX, blockY).
template <typename Paint>
void Blocks(RgbImage* image, int w, int h, int shift, int joint, Paint paint) {
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      int row = y / h;
      int sx = (x + (row % 2) * shift) % image->width;
      int column = sx / w;
      bool inJoint = (y % h) < joint || (sx % w) < joint;
      paint(x, y, inJoint, column, row);
    }
  }
}

RgbImage Brick() {
  RgbImage image = Blank(64, 64);
  Blocks(&image, 32, 16, 16, 2, [&](int x, int y, bool joint, int bx, int by) {
    double n = Fractal(image, x, y, 8, 11);
    if (joint) {
      double m = 120 + 30 * n;
      Put(&image, x, y, m, m * 0.95, m * 0.85);
      return;
    }
    double tone = 0.8 + 0.3 * Random(bx, by, 12);
    double speck = Random(x, y, 13) < 0.08 ? 0.8 : 1.0;
    double shade = (0.75 + 0.35 * n) * tone * speck;
    Put(&image, x, y, 165 * shade, 72 * shade, 52 * shade);
  });
  return image;
}

RgbImage Stone() {
  RgbImage image = Blank(64, 64);
  Blocks(&image, 32, 32, 16, 1, [&](int x, int y, bool joint, int bx, int by) {
    double n = Fractal(image, x, y, 8, 21);
    double tone = 0.85 + 0.25 * Random(bx, by, 22);
    double shade = joint ? 0.45 : (0.7 + 0.4 * n) * tone;
    Put(&image, x, y, 140 * shade, 138 * shade, 130 * shade);
  });
  return image;
}

RgbImage Tiles() {
  RgbImage image = Blank(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      bool grout = x % 32 == 0 || y % 32 == 0;
      bool dark = ((x / 32) + (y / 32)) % 2 == 1;
      double n = 0.9 + 0.15 * Fractal(image, x, y, 16, 31);
      if (grout) {
        Put(&image, x, y, 70, 66, 60);
      } else if (dark) {
        Put(&image, x, y, 120 * n, 70 * n, 50 * n);
      } else {
        Put(&image, x, y, 168 * n, 156 * n, 132 * n);
      }
    }
  }
  return image;
}

RgbImage Planks() {
  RgbImage image = Blank(128, 128);
  for (int y = 0; y < 128; ++y) {
    int board = y / 16;
    int end = static_cast<int>(Random(board, 0, 41) * 128);
    for (int x = 0; x < 128; ++x) {
      bool seam = y % 16 == 0 || x == end;
      double grain = Noise(x, y * 8.0, 32, 4, 32, 42);
      double ring = 0.5 + 0.5 * std::sin((y % 16) * 0.9 + grain * 9 + board);
      double tone = 0.85 + 0.25 * Random(board, 1, 43);
      double shade = seam ? 0.4 : (0.7 + 0.25 * ring) * tone;
      Put(&image, x, y, 150 * shade, 98 * shade, 56 * shade);
    }
  }
  return image;
}

RgbImage Grate() {
  RgbImage image = Blank(32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      int gx = x % 16, gy = y % 16;
      bool bar = gx < 3 || gy < 3;
      bool edge = gx == 3 || gy == 3;
      double n = 0.85 + 0.2 * Random(x, y, 51);
      double v = bar ? 130 * n : (edge ? 40 : 18);
      Put(&image, x, y, v, v * 1.05, v * 1.15);
    }
  }
  return image;
}

RgbImage Metal() {
  RgbImage image = Blank(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      int px = x % 32, py = y % 32;
      double n = 0.9 + 0.12 * Fractal(image, x, y, 16, 61);
      double shade = n;
      if (px == 0 || py == 0) shade = 0.45;
      if (px == 1 || py == 1) shade = 1.2;
      int rx = std::min(px, 32 - px), ry = std::min(py, 32 - py);
      if ((rx - 4) * (rx - 4) + (ry - 4) * (ry - 4) <= 2) shade = 1.3;
      Put(&image, x, y, 120 * shade, 130 * shade, 145 * shade);
    }
  }
  return image;
}

RgbImage Concrete() {
  RgbImage image = Blank(16, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      double n = 0.72 + 0.3 * Fractal(image, x, y, 4, 71) + 0.22 * Random(x, y, 72);
      if (Random(x, y, 73) < 0.06) n *= 0.7;
      Put(&image, x, y, 124 * n, 122 * n, 116 * n);
    }
  }
  return image;
}

RgbImage Marble() {
  RgbImage image = Blank(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      double n = Fractal(image, x, y, 16, 81);
      double vein = std::fabs(std::sin((x + y) * 3.14159265 / 32 + n * 6));
      double shade = 0.75 + 0.25 * std::pow(vein, 0.3);
      Put(&image, x, y, 150 * shade, 146 * shade, 138 * shade);
    }
  }
  return image;
}
// The sky: on the right the far layer, a deep blue with soft bands of
// haze; on the left the near layer, drifting clouds with clear sky (index 0)
// between them. Each half tiles on its own 128 x 128 square.
RgbImage Sky() {
  RgbImage image = Blank(256, 128);
  image.seeThrough.assign(256 * 128, 0);
  RgbImage square = Blank(128, 128);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      double haze = Fractal(square, x, y, 32, 91);
      Put(&image, 128 + x, y, 40 + 70 * haze, 70 + 80 * haze, 150 + 80 * haze);
      double cloud = 0.6 * Noise(x, y, 32, 4, 4, 93) + 0.4 * Noise(x, y, 16, 8, 8, 94);
      if (cloud < 0.55) {
        image.seeThrough[static_cast<size_t>(y) * 256 + x] = 1;
        continue;
      }
      double shade = 0.7 + 0.3 * std::min(1.0, (cloud - 0.55) * 4);
      Put(&image, x, y, 235 * shade, 235 * shade, 240 * shade);
    }
  }
  return image;
}

// Liquids: ripples of two tones that tile over 64 x 64.
RgbImage Liquid(uint32_t seed, const double dark[3], const double bright[3]) {
  RgbImage image = Blank(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      double n = Fractal(image, x, y, 16, seed);
      double wave = 0.5 + 0.5 * std::sin((x + 2 * n * 16) * 3.14159265 / 16) * std::sin((y + n * 16) * 3.14159265 / 32);
      double t = std::clamp(0.6 * n + 0.4 * wave, 0.0, 1.0);
      Put(&image, x, y, dark[0] + (bright[0] - dark[0]) * t, dark[1] + (bright[1] - dark[1]) * t,
          dark[2] + (bright[2] - dark[2]) * t);
    }
  }
  return image;
}

// Diagonal warning stripes: a face that shows it is a trigger drawn by
// mistake.
RgbImage Trigger() {
  RgbImage image = Blank(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      bool stripe = ((x + y) / 8) % 2 == 0;
      if (stripe) {
        Put(&image, x, y, 235, 140, 45);
      } else {
        Put(&image, x, y, 30, 30, 30);
      }
    }
  }
  return image;
}

// A metal panel with a row of four lamps. Frame k of the sequence lights
// lamp k in green; the alternate frames show every lamp red, on (+a) and
// off (+b).
RgbImage Panel(bool alternate, int frame) {
  RgbImage image = Metal();
  for (int lamp = 0; lamp < 4; ++lamp) {
    int cx = 8 + 16 * lamp, cy = 32;
    bool on = alternate ? frame == 0 : lamp == frame;
    for (int y = cy - 6; y <= cy + 6; ++y) {
      for (int x = cx - 6; x <= cx + 6; ++x) {
        int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (d > 36) continue;
        double glow = on ? 1.0 - 0.4 * d / 36.0 : 0.35;
        if (d > 25) {
          Put(&image, x, y, 40, 40, 44);
        } else if (alternate) {
          Put(&image, x, y, 225 * glow, 44 * glow, 38 * glow);
        } else {
          Put(&image, x, y, 72 * glow, 220 * glow, 72 * glow);
        }
      }
    }
  }
  return image;
}

// Chevrons on a dark band that move along s by a tenth of the texture per
// frame: green ones to +s in the sequence, red ones to -s in the alternate.
RgbImage Arrows(bool alternate, int frame) {
  RgbImage image = Blank(64, 64);
  int shift = static_cast<int>(std::lround(frame * 6.4));
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      int along = alternate ? (x + shift) % 64 : (x - shift + 64) % 64;
      int across = std::abs(y - 32);
      // A chevron pointing to +s (or -s in the alternate set): its arms
      // run back from the tip at 45 degrees.
      int tip = alternate ? 64 - along : along;
      int arm = (tip + across) % 32;
      bool chevron = across < 24 && arm >= 20 && arm < 30;
      double n = 0.85 + 0.15 * Random(x, y, 101);
      if (across >= 26) {
        Put(&image, x, y, 120 * n, 130 * n, 145 * n);
      } else if (chevron) {
        if (alternate) {
          Put(&image, x, y, 225 * n, 44 * n, 38 * n);
        } else {
          Put(&image, x, y, 72 * n, 220 * n, 72 * n);
        }
      } else {
        Put(&image, x, y, 24 * n, 24 * n, 28 * n);
      }
    }
  }
  return image;
}
}  // namespace

RgbImage DrawTexture(int kind) {
  static const double waterDark[3] = {20, 50, 110}, waterBright[3] = {60, 150, 200};
  static const double slimeDark[3] = {30, 80, 20}, slimeBright[3] = {110, 200, 60};
  static const double lavaDark[3] = {120, 20, 10}, lavaBright[3] = {250, 170, 50};
  switch (kind) {
    case 0: return Brick();
    case 1: return Stone();
    case 2: return Tiles();
    case 3: return Planks();
    case 4: return Grate();
    case 5: return Metal();
    case 6: return Concrete();
    case 7: return Marble();
    case SkyTexture: return Sky();
    case WaterTexture: return Liquid(111, waterDark, waterBright);
    case SlimeTexture: return Liquid(121, slimeDark, slimeBright);
    case LavaTexture: return Liquid(131, lavaDark, lavaBright);
    case TriggerTexture: return Trigger();
    default: break;
  }
  int set = 0, frame = 0;
  bool alternate = false;
  AnimatedFrameOf(kind, &set, &alternate, &frame);
  return set == 0 ? Panel(alternate, frame) : Arrows(alternate, frame);
}
