// Where the camera starts: the map's own player start (--start), and the
// warning for a start point that lies in solid space or outside the map,
// where the first picture would be black or show the map from outside.
#pragma once

#include <string>

#include "shell/viewer.h"

// Coordinates beyond this are not places in any map: the format's boxes are
// 16-bit, and larger values only give black frames. --position, the page's
// address and the map's own start are held to it.
inline constexpr double CoordinateLimit = 1e9;

// Moves start to the loaded map's player start: its origin, and its facing
// as the yaw (pitch and roll 0; an entity without an angle faces +x, as
// editors assume). False with error set when the map has none, or its
// origin lies beyond CoordinateLimit.
bool UseMapStart(ViewerStart* start, std::string* error);

// "" when the point is in open space; otherwise one line saying where the
// camera is, suggesting --start unless the start came from there already.
std::string ClosedStartWarning(const float position[3], bool fromMapStart);
