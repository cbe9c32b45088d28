/*
 * Answers two questions about the map now loaded: where its player start is, and whether a camera
 * position lies in open space. Both read Map(), so the map must be loaded first.
 */
#include "shell/start_point.h"

#include <cmath>
#include <cstdio>

#include "map/entities.h"
#include "map/map_data.h"
#include "visibility/leaf_visibility.h"

// Writes to start only after both checks, and then only the position and angles; its map name
// stays.
bool UseMapStart(ViewerStart* start, std::string* error) {
  std::optional<PlayerStart> found = FindPlayerStart(ParseMapEntities(Map()));
  if (!found) {
    *error = "the map has no player start (an info_player_start entity with an origin)";
    return false;
  }
  const double* o = found->origin;
  // Compared as doubles, before the narrowing to float: an origin of 1e300 has no float value.
  if (std::fabs(o[0]) > CoordinateLimit || std::fabs(o[1]) > CoordinateLimit ||
      std::fabs(o[2]) > CoordinateLimit) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "the player start's origin (%g %g %g) lies beyond 1e9 in size, outside any map", o[0],
                  o[1], o[2]);
    *error = text;
    return false;
  }
  for (int i = 0; i < 3; ++i) start->position[i] = static_cast<float>(found->origin[i]);
  start->angles = {0, 0, EditorAngleToYaw(found->hasAngle ? found->angleDegrees : 0)};
  return true;
}

std::string ClosedStartWarning(const float position[3], bool fromMapStart) {
  if (InOpenSpace(Map(), position)) return "";
  char text[200];
  std::snprintf(text, sizeof text, "the camera starts at %.1f,%.1f,%.1f, in solid space or outside the map%s",
                static_cast<double>(position[0]), static_cast<double>(position[1]),
                static_cast<double>(position[2]),
                fromMapStart ? "" : "; --start puts it at the map's player start");
  return text;
}
