// What a map holds beyond lit walls, floors and ceilings: faces of sky and
// of liquids, texture sequences, and brush models by the entities that name
// them. Part of MapSummary; the reports and the plan read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map/entities.h"
#include "map/map_data.h"

struct SpecialFaceCounts {
  int32_t sky = 0;
  int32_t water = 0;
  int32_t slime = 0;
  int32_t lava = 0;
  int32_t otherLiquid = 0;  // a '*' name of another liquid
  int32_t Liquid() const { return water + slime + lava + otherLiquid; }
};

struct SequenceSummary {
  std::string name;
  int32_t frames;
  int32_t alternates;
  int32_t faces;  // faces whose texture is one of its frames
};

struct BrushModelSummary {
  int32_t model;  // 1..n
  int32_t faces;
  float bounds[6];  // minimum x, y, z, maximum x, y, z
  std::vector<std::string> classes;  // of the entities naming it, in entity order
  bool drawn;  // an entity that is not a trigger names it
};

// An entity whose "model" key names no brush model of the map.
struct UnknownModelKey {
  int32_t entity;
  std::string className;
  std::string key;
};

struct EntityClassModels {
  std::string className;
  int32_t models;  // brush models that entities of this class name
};

struct MapFeatures {
  SpecialFaceCounts special;
  std::vector<SequenceSummary> sequences;
  int32_t models = 0;  // all models, the world's included
  std::vector<BrushModelSummary> brushModels;
  std::vector<EntityClassModels> byClass;  // in order of first appearance
  int32_t unnamedModels = 0;               // brush models no entity names
  std::vector<UnknownModelKey> unknownKeys;
};

MapFeatures SummariseFeatures(const MapData& map, const EntityList& entities);

// The faces of brush models: per face, the model (1..n) whose face run
// holds it, or 0.
std::vector<int32_t> FaceModels(const MapData& map);
