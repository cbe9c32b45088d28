#include "shell/camera_readout.h"

#include <cstdio>

std::string CameraReadout(std::string_view mapName, const float position[3],
                          const CameraAngles& angles) {
  char text[160];
  std::snprintf(text, sizeof text, "position %.1f,%.1f,%.1f  angles %u,%u,%u",
                static_cast<double>(position[0]), static_cast<double>(position[1]),
                static_cast<double>(position[2]), static_cast<unsigned>(angles.pitch),
                static_cast<unsigned>(angles.roll), static_cast<unsigned>(angles.yaw));
  if (mapName.empty()) return text;
  return std::string(mapName) + "  " + text;
}
