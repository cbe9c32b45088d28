// The two forms of vantry-mapinfo's report: text for people, one JSON object
// for programs. Both give the file's lump table as stored, the loader's
// verdict, and for a map that loads what a user needs to aim the viewer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "map/map_data.h"
#include "tools/mapinfo/map_summary.h"

// The header as stored in the file, in host order, before any check; none
// when the file is shorter than the header.
std::optional<MapHeader> ReadMapHeader(const std::vector<uint8_t>& bytes, int32_t length);

// "version N" and the table of lumps: offset, length and record count.
void PrintLumpTable(const MapHeader& header);

// The lines after the loader's verdict: box, counts, entities, player start,
// default start and the texture table.
void PrintMapSummary(const MapSummary& summary);

struct JsonReportInput {
  std::string path;
  bool read = false;  // the file could be read
  int32_t length = 0;
  std::optional<MapHeader> header;
  bool valid = false;  // the loader took the map
  std::string report;  // what the loader printed: its refusal or warnings
  const MapSummary* summary = nullptr;  // when valid
};
std::string JsonReport(const JsonReportInput& input);
