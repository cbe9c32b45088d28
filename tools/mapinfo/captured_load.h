// Reading and checking a map as the viewer does, with whatever the loader
// prints kept aside instead of on standard output, and a refusal returned
// instead of ending the process. The JSON report needs both: its standard
// output holds one JSON object and nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CapturedLoad {
  bool read = false;    // the file was read into bytes
  bool loaded = false;  // the loader took the map
  int32_t length = 0;
  std::vector<uint8_t> bytes;
  std::string report;  // everything the reader and loader printed
};

// False with *error set when standard output cannot be set aside.
bool LoadMapCapturing(const std::string& path, CapturedLoad* load, std::string* error);
