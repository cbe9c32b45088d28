// What a user needs to aim the viewer at a loaded map, gathered once from
// MapData and the entity text: the map's box, its counts, the entities by
// class, the player start, the lights, the textures, sky and liquid faces,
// texture sequences, brush models and whether the viewer's default start
// lies in open space. The text report, the JSON report and the
// plan picture all read this record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "map/map_data.h"
#include "tools/mapinfo/map_features.h"

struct Box {
  float min[3];
  float max[3];
};

struct EntityClassCount {
  std::string className;  // "" for an entity without one
  int32_t count;
};

struct LightMark {
  double origin[3];
  std::string intensity;  // the "light" key as written, "" when absent
};

struct StartSummary {
  double origin[3];
  std::optional<double> angleDegrees;  // the editor's angle key, when it parses
  uint16_t angles[3];                  // the viewer's pitch, roll, yaw for it
  bool reachable;                      // false beyond --position's 1e9: --start refuses it
  bool openSpace;
};

struct TextureSummary {
  int32_t index;
  bool present;  // false when the directory entry lies outside the lump
  std::string name;  // the name's bytes up to the first 0, at most 16
  uint32_t width;
  uint32_t height;
  int32_t faces;  // faces whose surface refers to this texture
};

struct MapSummary {
  std::optional<Box> bounds;     // the world model's box, when it holds a volume
  std::optional<Box> faceBounds;  // the box of every finite face vertex
  int32_t planes, nodes, leaves, faces;
  int32_t visibilityBytes, lightBytes;

  int32_t entityCount;
  std::vector<EntityClassCount> classes;  // in order of first appearance
  std::string entityWarning;              // what stopped the entity text, "" when whole
  std::string message;                    // the worldspawn's message key
  std::optional<StartSummary> playerStart;
  std::vector<LightMark> lights;          // light entities with an origin

  std::vector<TextureSummary> textures;
  std::string textureWarning;  // "" unless the directory is damaged

  MapFeatures features;  // sky and liquid faces, sequences, brush models

  float defaultStart[3];
  bool defaultStartOpen;
};

// Reads the loaded map (Map()); the map must have passed the loader's checks.
MapSummary SummariseMap();
