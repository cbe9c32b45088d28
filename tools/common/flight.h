// The options that the headless tools share to script a flight through a
// map: where it starts and which colour files it reads, the frame's size and
// the threads that draw it (as in the viewer), the frame count, the keys
// waiting at each frame, and a per-frame trace.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "shell/start_options.h"
#include "shell/startup.h"
#include "tools/common/key_script.h"

enum class KeySource { None, Option, File };

struct FlightOptions {
  int frames = 1;
  KeyScript keys;  // read from --keys, or from --keys-file by ReadFlightKeys
  KeySource keySource = KeySource::None;
  std::string keyFile;
  bool trace = false;  // a line per frame on standard error
  RunOptions run;
  StartChoice choice;
};

// Adds the shared options to line, with defaultFrames as --frames' default.
void AddFlightOptions(CommandLine* line, FlightOptions* options, int defaultFrames = 1);

// After parsing: takes the single operand as the map (or returns the usage
// error's message), and checks that the options fit together.
std::string FinishFlightOptions(FlightOptions* options, const std::vector<std::string>& operands);

// Reads --keys-file, if given. False with *error set (the input is refused).
bool ReadFlightKeys(FlightOptions* options, std::string* error);

// Feeds the key groups to the headless keyboard and ends the loop after the
// last frame as if capital Q had arrived. perFrame, when set, runs first at
// each shown frame with its index; with --trace the frame's camera goes to
// standard error before it.
void ScriptHeadlessFlight(const FlightOptions& options, void (*perFrame)(int frame, void* context),
                          void* context);

// "frame 12  position 500.0,246.0,100.0  angles 0,0,0  leaf 3" for the
// camera of the frame being shown.
std::string TraceLine(int frame);
