/*
 * Turns a map name, a position and angles into text: a rounded line to read, and exact forms for a
 * page address and a picture's file name. The exact forms share Joined, which takes its
 * coordinates from ShortestDecimal, so both carry the same numbers and differ only in separator
 * and framing.
 */
#include "shell/camera_readout.h"

#include <cstdio>
#include <cstdlib>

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

std::string ShortestDecimal(float v) {
  char text[64];
  // Tries 0, 1, 2 and more places until the text reads back as v: 0.1f fails as "0" and returns as
  // "0.1". NaN equals nothing, so it falls through to %.9g.
  for (int places = 0; places <= 9; ++places) {
    std::snprintf(text, sizeof text, "%.*f", places, static_cast<double>(v));
    if (static_cast<float>(std::strtod(text, nullptr)) == v) return text;
  }
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  return text;
}

namespace {
std::string Joined(const float position[3], const CameraAngles& angles, const char* between) {
  return "position=" + ShortestDecimal(position[0]) + "," + ShortestDecimal(position[1]) + "," +
         ShortestDecimal(position[2]) + between + "angles=" + std::to_string(angles.pitch) + "," +
         std::to_string(angles.roll) + "," + std::to_string(angles.yaw);
}
}  // namespace

std::string ExactViewText(const float position[3], const CameraAngles& angles) {
  return Joined(position, angles, "&");
}

std::string PictureFileName(std::string_view mapName, const float position[3],
                            const CameraAngles& angles) {
  std::string_view stem = mapName;
  size_t dot = stem.rfind('.');
  // A leading dot is no extension: ".bsp" stays whole, while "a.b.bsp" becomes "a.b".
  if (dot != std::string_view::npos && dot > 0) stem = stem.substr(0, dot);
  return std::string(stem.empty() ? "view" : stem) + "_" + Joined(position, angles, "_") + ".png";
}
