// What a gallery card shows of a map, read from vantry-mapinfo --json: the
// program's own report, so the card says what the tool says.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ClassCount {
  std::string className;  // bytes; "" for entities without a class
  int64_t count = 0;
};

struct MapStart {
  double origin[3] = {0, 0, 0};
  int64_t angles[3] = {0, 0, 0};
  bool reachable = false;  // within --position's limit
  bool openSpace = false;
};

struct MapFacts {
  bool valid = false;
  std::string report;  // the loader's report, on one line; "" for a valid map
  std::string title;   // the worldspawn's message
  std::optional<std::vector<double>> bounds;  // minimum x y z, maximum x y z
  int64_t faces = 0;
  int64_t leaves = 0;
  bool visibility = false;
  std::vector<ClassCount> classes;  // in order of first appearance
  std::optional<MapStart> playerStart;
  bool defaultStartOpen = false;
};

// False with *error set when the text is not such a report.
bool ReadMapFacts(std::string_view json, MapFacts* facts, std::string* error);
