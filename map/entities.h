// The entity text of lump 0: blocks of "key" "value" pairs in braces. The
// viewer draws none of it; the tools and the viewer's --start read it to find
// the player start, the lights and what else a map holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "map/map_data.h"

struct MapEntity {
  std::vector<std::pair<std::string, std::string>> keys;  // in file order

  // The value of the first pair with this key, if any.
  const std::string* Find(std::string_view key) const;
  std::string_view ClassName() const;
};

struct EntityList {
  std::vector<MapEntity> entities;
  // Empty when the whole text parsed; otherwise what stopped the parse (the
  // entities before that point are kept).
  std::string error;
};

// Parses entity text; it ends at its end or at the first 0 byte.
EntityList ParseEntities(std::string_view text);
EntityList ParseMapEntities(const MapData& map);

// Reads "X Y Z" (numbers separated by blanks); false unless exactly three
// finite numbers are there.
bool ParseEntityPoint(std::string_view text, double point[3]);

// The player start: the first entity of class info_player_start.
struct PlayerStart {
  double origin[3];
  bool hasAngle;
  double angleDegrees;  // counter-clockwise from +x, as map editors write it
};
std::optional<PlayerStart> FindPlayerStart(const EntityList& list);

// An editor's facing (degrees counter-clockwise from +x) as the viewer's yaw:
// 65536 steps per turn, 0 along +y, growing clockwise seen from above.
uint16_t EditorAngleToYaw(double degrees);
