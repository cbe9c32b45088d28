// The layout of a map: boxes of open space, pools of liquid, brush models
// (doors, walls, triggers), point lights, the ambient level and the player
// start, as read from a layout file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Faces of a box that a texture name can be given for.
enum SurfaceKind : int { SurfaceFloor = 0, SurfaceWall = 1, SurfaceCeiling = 2 };

// Box and start coordinates must lie in this range, so that every bounding
// box of the map, with its margin, fits the file's 16-bit fields.
inline constexpr int32_t LayoutCoordinateLimit = 16384;
inline constexpr double LightIntensityLimit = 10000;

// Doors, walls and triggers: with the world, a map holds at most 256 models.
inline constexpr size_t MaxBrushModels = 255;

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

// Liquids by the contents their leaves get in the map.
enum LiquidKind : int { LiquidWater = 0, LiquidSlime = 1, LiquidLava = 2 };
inline constexpr int LiquidKindCount = 3;

// The open space inside the box is liquid (the last liquid statement wins
// where two overlap).
struct LayoutLiquid {
  int32_t min[3];
  int32_t max[3];
  int kind;  // LiquidKind
  int line;
};

enum ModelKind : int { ModelDoor = 0, ModelWall = 1, ModelTrigger = 2 };

// A solid box that is a brush model of its own, named by one entity: a door
// (func_door), a wall (func_wall) or a trigger volume (trigger_CLASS).
struct LayoutModel {
  int32_t min[3];
  int32_t max[3];
  int kind;         // ModelKind
  int texture;      // texture kind of all its faces
  std::string className;
  std::string angle;  // a door's "angle" key as written into the map, "" for none
  int line;
};

struct Layout {
  std::string name;  // the file name, for messages (and the map's message key without a title)
  std::string title;  // the map's title, its worldspawn "message"; "" for none
  int titleLine = 0;  // 0: not given
  std::vector<LayoutBox> boxes;
  std::vector<LayoutLiquid> liquids;
  std::vector<LayoutModel> models;  // model 1, 2, ... in file order
  std::vector<LayoutLight> lights;
  int ambient = 20;
  int ambientLine = 0;  // 0: not given
  bool hasStart = false;
  double start[3] = {0, 0, 0};
  int startLine = 0;
};

// The longest title a layout may give its map.
inline constexpr size_t MaxTitleBytes = 200;

// Parses layout text. On a bad line returns false with *error set to
// "<name>:<line>: <what is wrong>". Whether lights and the start lie in open
// space is checked later, once the open space is known.
bool ParseLayout(const std::string& text, const std::string& name, Layout* layout, std::string* error);
