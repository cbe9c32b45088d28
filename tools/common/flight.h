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

struct FlightOptions {
  int frames = 1;
  std::vector<std::string> keyGroups;  // group k waits at frame k's keyboard read
  bool trace = false;                  // a line per frame on standard error
  RunOptions run;
  StartChoice choice;
};

// Splits "w,,d\,x" into groups: each character is its own code; \e is
// Escape, \, a comma, \\ a backslash. False on a bad escape.
bool ParseKeyGroups(std::string_view text, std::vector<std::string>* groups, std::string* error);

// Adds the shared options to line, with defaultFrames as --frames' default.
void AddFlightOptions(CommandLine* line, FlightOptions* options, int defaultFrames = 1);

// After parsing: takes the single operand as the map (or returns the usage
// error's message), and checks that the options fit together.
std::string FinishFlightOptions(FlightOptions* options, const std::vector<std::string>& operands);

// Feeds the key groups to the headless keyboard and ends the loop after the
// last frame as if capital Q had arrived. perFrame, when set, runs first at
// each shown frame with its index; with --trace the frame's camera goes to
// standard error before it.
void ScriptHeadlessFlight(const FlightOptions& options, void (*perFrame)(int frame, void* context),
                          void* context);

// "frame 12  position 500.0,246.0,100.0  angles 0,0,0  leaf 3" for the
// camera of the frame being shown.
std::string TraceLine(int frame);
