// The layout of a map: boxes of open space, point lights, the ambient level
// and the player start, as read from a layout file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Faces of a box that a texture name can be given for.
enum SurfaceKind : int { SurfaceFloor = 0, SurfaceWall = 1, SurfaceCeiling = 2 };

// Box and start coordinates must lie in this range, so that every bounding
// box of the map, with its margin, fits the file's 16-bit fields.
inline constexpr int32_t LayoutCoordinateLimit = 16384;
inline constexpr double LightIntensityLimit = 10000;

struct LayoutBox {
  int32_t min[3];
  int32_t max[3];
  int textures[3];  // texture index per SurfaceKind
  int line;
};

struct LayoutLight {
  double position[3];
  double intensity;
  int line;
};

struct Layout {
  std::string name;  // the file name, for messages and the map's message key
  std::vector<LayoutBox> boxes;
  std::vector<LayoutLight> lights;
  int ambient = 20;
  int ambientLine = 0;  // 0: not given
  bool hasStart = false;
  double start[3] = {0, 0, 0};
  int startLine = 0;
};

// Parses layout text. On a bad line returns false with *error set to
// "<name>:<line>: <what is wrong>". Whether lights and the start lie in open
// space is checked later, once the open space is known.
bool ParseLayout(const std::string& text, const std::string& name, Layout* layout, std::string* error);
