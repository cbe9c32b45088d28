// The options that the headless tools share to script a flight through a
// map: the frame count, the keys waiting at each frame, the camera start and
// the colour files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/startup.h"

struct FlightOptions {
  int frames = 1;
  std::vector<std::string> keyGroups;  // group k waits at frame k's keyboard read
  RunOptions run;
  std::string mapPath;
  std::string palettePath = "palette.lmp";
  std::string colourMapPath = "colormap.lmp";
};

// Splits "w,,d\,x" into groups: each character is its own code; \e is
// Escape, \, a comma, \\ a backslash. False on a bad escape.
bool ParseKeyGroups(std::string_view text, std::vector<std::string>* groups, std::string* error);

// Tries to take argv[*i] (and its value) as one of the shared options.
// Returns 1 when taken, 0 when it is not a shared option, -1 on a bad value
// (error says why).
int ParseFlightOption(int argc, char** argv, int* i, FlightOptions* options, std::string* error);

// The shared options' lines of the usage text.
const char* FlightOptionsHelp();

// Feeds the key groups to the headless keyboard and ends the loop after the
// last frame as if capital Q had arrived. perFrame, when set, runs first at
// each shown frame with its index.
void ScriptHeadlessFlight(const FlightOptions& options, void (*perFrame)(int frame, void* context),
                          void* context);

// Finishes options.run from the parsed strings (call after parsing).
void FinishFlightOptions(FlightOptions* options);
